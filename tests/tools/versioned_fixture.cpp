// A plug-in that registers nothing and carries a version resource (versioned_fixture.rc), for the
// tests of how yvk reads a DLL's version. Its string table is German (0407, code page 1252), so only
// the table that the resource's translation names finds it.
extern "C" __declspec(dllexport) void REALPluginMain(void* resolver) {}
