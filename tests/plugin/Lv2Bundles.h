#pragma once

// LV2 bundles written by the tests around the test library's code (tests/fixtures/test-lv2).
#include <juce_core/juce_core.h>

namespace qtest
{
/** One LV2 bundle: a manifest describing one plug-in with an audio input and output. */
inline void writeBundle(const juce::File& bundle, const juce::String& uri, const juce::String& pluginClass,
                        const juce::String& binary)
{
    bundle.createDirectory();
    bundle.getChildFile("manifest.ttl")
        .replaceWithText("@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                         "<" + uri + "> a lv2:Plugin, " + pluginClass + " ;\n"
                         "    doap:name \"" + bundle.getFileNameWithoutExtension() + "\" ;\n"
                         "    lv2:binary <" + binary + "> ;\n"
                         "    lv2:port [ a lv2:AudioPort, lv2:InputPort ; lv2:index 0 ; lv2:symbol \"in\" ; lv2:name \"In\" ] ,\n"
                         "             [ a lv2:AudioPort, lv2:OutputPort ; lv2:index 1 ; lv2:symbol \"out\" ; lv2:name \"Out\" ] .\n");
}

/** A bundle around the test library's code (QANTREL_TEST_LV2_LIBRARY), a copy of its own. */
inline void writeTestBundle(const juce::File& bundle, const juce::String& uri, const juce::String& pluginClass)
{
    writeBundle(bundle, uri, pluginClass, "qantrel_test_lv2.so");
    juce::File(QANTREL_TEST_LV2_LIBRARY).copyFileTo(bundle.getChildFile("qantrel_test_lv2.so"));
}
} // namespace qtest
