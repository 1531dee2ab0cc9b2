// Scala files in the application: loading (button, dialog, drop) and the 12-note export.
#include "VexaView.h"

#include "AtomicFile.h"
#include "core/MidiTuningStandard.h"
#include "core/Scala.h"
#include "core/TuningFiles.h"

void VexaView::loadScl(const juce::File& file)
{
    const auto name = file.getFileName();
    if (file.getSize() > kMaxSclBytes)
    {
        toast(t("sclBig", name), true);
        return;
    }
    const auto scale = vexa::parseScala(file.loadFileAsString().toStdString());
    if (!scale)
    {
        toast(t("sclBad", name), true);
        return;
    }
    source.kind = 1;
    source.degrees = scale->degrees;
    // Copied by its bytes, with its size: JUCE counts overlong sequences ("\xC1\x81") as UTF-8,
    // and its unsized copy takes the size from the decoded characters but copies the bytes.
    source.sclName = juce::String::fromUTF8(scale->description.data(), static_cast<int>(scale->description.size())).trim();
    if (source.sclName.isEmpty())
        source.sclName = file.getFileNameWithoutExtension();
    rebuild();
    scanPresets();
    showTab(2);
    scrollToSelection();
    toast(t("sclLoaded", name) + juce::String::fromUTF8(" \xC2\xB7 ")
              + t("sclRoot", juce::String(static_cast<int>(scale->degrees.size()))),
          false);
}

void VexaView::chooseScl()
{
    fileChooser = std::make_unique<juce::FileChooser>(t("chooseScl"), juce::File(), "*.scl");
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [safe = juce::Component::SafePointer<VexaView>(this)](const juce::FileChooser& chooser) {
                                 auto* view = safe.getComponent();
                                 const auto file = chooser.getResult();
                                 if (view != nullptr && file.existsAsFile())
                                     view->loadScl(file);
                             });
}

namespace
{
// One line of a Scala file: a line break inside a name would start a line of its own.
juce::String oneLine(const juce::String& text) { return text.replaceCharacters("\r\n", "  "); }
} // namespace

bool VexaView::exportScl(const juce::File& file) const
{
    const bool scala = source.kind == 1;
    const int base = vexa::tonicOctaveBaseKey(scala, tonic);
    std::array<double, 12> v{};
    for (size_t j = 0; j < 12; ++j)
        v[j] = offsets[static_cast<size_t>(base) + j];

    juce::String text;
    text << "! " << oneLine(file.getFileName()) << "\n";
    text << juce::String::fromUTF8("! Qantrel \xC2\xB7 karar ")
         << juce::String::fromUTF8(vexa::tonicLetter(scala ? 0 : tonic).c_str()) << ", karar key "
         << juce::String(v[0], 3) << " cents from 12-TET\n";
    // A description starting with "!" would read as a comment; the reader trims the space.
    const auto description = oneLine(tuningName());
    text << (description.startsWithChar('!') ? " " : "") << description << "\n";
    text << " 12\n";
    text << "!\n";
    for (size_t j = 1; j < 12; ++j)
        text << " " << juce::String(v[j] + 100.0 * static_cast<double>(j) - v[0], 5) << "\n";
    text << " 2/1\n";
    return replaceFileAtomically(file, text);
}

bool VexaView::exportTuningFile(const juce::File& file) const
{
    const auto name = tuningName().toStdString();
    if (file.hasFileExtension("kbm"))
    {
        // The .scl export's 1/1 is the tonic octave's first key, at the pitch it plays here.
        const int base = vexa::tonicOctaveBaseKey(source.kind == 1, tonic);
        return replaceFileAtomically(
            file, juce::String::fromUTF8(vexa::keyboardMappingText(base, vexa::keyFrequencyHz(offsets, base), name).c_str()));
    }
    if (file.hasFileExtension("tun"))
        return replaceFileAtomically(file, juce::String::fromUTF8(vexa::anaMarkTuningText(offsets, name).c_str()));
    if (file.hasFileExtension("syx"))
    {
        const auto dump = vexa::tuningMessages(offsets, vexa::TuningMessageForm::bulkDump, name);
        return !dump.empty() && replaceFileAtomically(file, dump.front().data(), dump.front().size());
    }
    return exportScl(file);
}

void VexaView::chooseExport()
{
    chooseExportAs("scl");
}

void VexaView::chooseExportAs(const juce::String& extension)
{
    const auto suggested = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                               .getChildFile(juce::File::createLegalFileName(tuningName()) + "." + extension);
    fileChooser = std::make_unique<juce::FileChooser>(extension == "scl" ? t("exportTitle") : t("menuExport"),
                                                      suggested, "*." + extension);
    fileChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting,
                             [safe = juce::Component::SafePointer<VexaView>(this)](const juce::FileChooser& chooser) {
                                 auto* view = safe.getComponent();
                                 const auto file = chooser.getResult();
                                 if (view != nullptr && file != juce::File())
                                     view->exportChosen(file);
                             });
}

void VexaView::exportChosen(juce::File file)
{
    if (file.hasFileExtension("kbm;tun;syx"))
    {
        if (exportTuningFile(file))
            toast(t("exported", file.getFileName()), false);
        else
            toast(t("exportFileFail", file.getFileExtension()), true);
        return;
    }
    if (!file.hasFileExtension("scl"))
        file = file.getSiblingFile(file.getFileName() + ".scl");
    if (exportScl(file))
        toast(t("exported", file.getFileName()), false);
    else
        toast(t("exportFail"), true);
}

bool VexaView::isInterestedInFileDrag(const juce::StringArray& files)
{
    return files.size() == 1 && files[0].endsWithIgnoreCase(".scl");
}

void VexaView::fileDragEnter(const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void VexaView::fileDragExit(const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void VexaView::filesDropped(const juce::StringArray& files, int, int)
{
    dragOver = false;
    if (!files.isEmpty())
        loadScl(juce::File(files[0]));
    repaint();
}
