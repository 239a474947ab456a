// A plug-in whose registration entry points both report a failure.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() {
    return -1;
}
extern "C" __attribute__((visibility("default"))) std::int32_t DllUnregisterServer() {
    return -2147467259;  // a failure code as a large negative number
}
