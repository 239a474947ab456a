/*
 * Picks the hive for the plug-in's entry and writes or deletes its ProgID value there.
 * Unregistering reads the value first, so a missing entry counts as success rather than as a
 * failed delete.
 */
#include "registration.h"

namespace gridferry {

using linvale::platform::Hive;
using linvale::platform::SettingsStore;

SettingsStore registrationStore() {
    SettingsStore machine = SettingsStore::forHive(Hive::Machine);
    return machine.isWritable() ? machine : SettingsStore::forHive(Hive::User);
}

int registerServer(const std::string& libraryPath) {
    SettingsStore store = registrationStore();
    return store.writeString(kPluginsKey, kProgId, libraryPath) ? 0 : -1;
}

int unregisterServer() {
    SettingsStore store = registrationStore();
    if (!store.read(kPluginsKey, kProgId)) {
        return 0;
    }
    return store.deleteValue(kPluginsKey, kProgId) ? 0 : -1;
}

}  // namespace gridferry
