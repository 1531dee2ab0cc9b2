#include "AtomicFile.h"

#include <filesystem>

bool replaceFileAtomically(const juce::File& target, const juce::String& text)
{
    return replaceFileAtomically(target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool replaceFileAtomically(const juce::File& target, const void* data, std::size_t size)
{
    // Not "*.json" or "*.scl", so a folder scan never lists the partial file.
    const auto partial = target.getParentDirectory().getNonexistentChildFile(
        "." + target.getFileNameWithoutExtension() + "-partial", ".tmp", false);
    {
        juce::FileOutputStream out(partial);
        if (out.failedToOpen())
            return false;
        const bool written = out.write(data, size);
        out.flush();
        if (!written || out.getStatus().failed())
        {
            partial.deleteFile();
            return false;
        }
    }
    // rename() replaces the target in one step; File::moveFileTo would delete it first.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(partial.getFullPathName().toStdString()),
                            std::filesystem::path(target.getFullPathName().toStdString()), error);
    if (error)
    {
        partial.deleteFile();
        return false;
    }
    return true;
}
