// Engine: the MTS-ESP master role, tunings, the output mode and the timer.
#include "app/engine/Engine.h"

#include "core/mts/MtsLibrary.h"
#include "core/mts/libMTSMaster.h"

void Engine::registerMaster()
{
    // The library says "can register" even when it is missing, so look for its file first.
    if (!vexa::mts::libraryInstalled())
    {
        mtsState = "unavailable";
    }
    else if (vexa::mts::MTS_CanRegisterMaster())
    {
        mtsState = vexa::mts::MTS_RegisterMaster() ? "master" : "unavailable";
    }
    else
    {
        mtsState = "other-master";
    }
    writeLog("mts: " + mtsState);
}

void Engine::leaveMaster()
{
    if (mtsState == "master")
        vexa::mts::MTS_DeregisterMaster();
    mtsState = "unavailable";
}

void Engine::setTuning(const vexa::TuningTable& table, const juce::String& name, int tonic)
{
    tuning = table;
    scaleName = name;
    karar = tonic;
    {
        std::lock_guard lock(noteLock);
        installLiveTable(table);
    }
    if (mtsState == "master")
    {
        const auto hz = vexa::keyFrequenciesHz(table);
        vexa::mts::MTS_SetNoteTunings(hz.data());
        vexa::mts::MTS_SetScaleName(name.toRawUTF8());
    }
}

int Engine::mtsClients() const
{
    return mtsState == "master" ? vexa::mts::MTS_GetNumClients() : 0;
}

void Engine::setOutputMode(const juce::String& mode)
{
    outputMode = mode == "mts" || mode == "mpe" ? mode : juce::String("auto");
    settings.setValue("outputMode", outputMode);
    applyMode();
}

void Engine::applyMode()
{
    const bool wantMpe = outputMode == "mpe"
                         || (outputMode == "auto"
                             && !(mtsState == "master" && vexa::mts::MTS_GetNumClients() > 0));

    std::lock_guard lock(noteLock);
    if (wantMpe == mpeActive)
        return;

    releaseAllNotes();
    for (int ch = 0; ch < 16; ++ch)
        send3(0xB0 | ch, 0x7B, 0x00); // All Notes Off
    mpeActive = wantMpe;
    configureZone();
    writeLog("output mode: " + outputMode + " -> " + (wantMpe ? "mpe" : "mts"));
}

void Engine::timerCallback()
{
    deliverNotes();

    // Another master has gone: take over and publish what the view last sent.
    if (mtsState == "other-master" && vexa::mts::MTS_CanRegisterMaster() && vexa::mts::MTS_RegisterMaster())
    {
        mtsState = "master";
        writeLog("mts: master (took over)");
        const auto table = tuning;
        const auto name = scaleName;
        setTuning(table, name, karar);
        lastClients = -1;
    }

    const int clients = mtsClients();
    if (clients != lastClients)
    {
        lastClients = clients;
        applyMode();
        if (toView)
            toView(mtsMsg());
        if (toView)
            toView(portMsg());
    }
}
