// The window's device list: ids, button codes and names, and axes by name.
#include "platform/vosk_window_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps a window's input devices in a linked list and turns names such as "Mouse.key[2]" into
// event codes or axis handles. A device's id leaves the low 16 bits free, so id plus button number
// makes an event code. Looking up a key switches its device on for VoskPollDevices, while axis
// handles are counted per device, so its axes open with the first handle and close with the last.
// A handle holds a plain pointer to its device, so it must be closed before VoskCloseDevices
// destroys the device.
VoskInputDevice* VoskDeviceFind(VoskWindow* window, const char* name)
{
    if (!window)
        return nullptr;
    for (VoskInputDevice* device = window->devices; device; device = device->next) {
        if (strcmp(device->name, name) == 0)
            return device;
    }
    return nullptr;
}

int VoskDeviceIdTaken(VoskWindow* window, uint32_t id)
{
    for (VoskInputDevice* device = window->devices; device; device = device->next) {
        if (device->id == id)
            return 1;
    }
    return 0;
}

// "Device.what[n]" or "Device word n"; 1 and the parts when it reads so.
int VoskParseIndexed(const char* name, const char* what, const char* word, char* device, int* index)
{
    char format[32];
    // The width 63 leaves room for the terminator in the callers' 64-byte name buffers.
    snprintf(format, sizeof format, "%%63[^.].%s[%%d]", what);
    if (sscanf(name, format, device, index) == 2)
        return 1;
    // Reached when the first form fails: "Mouse button 2" has no point, so the scan above stops
    // after one conversion. Here the device name ends at the first blank.
    snprintf(format, sizeof format, "%%63s %s %%d", word);
    return sscanf(name, format, device, index) == 2;
}

} // namespace

const char* VoskButtonName(VoskInputDevice* device, int index)
{
    char text[1100];
    snprintf(text, sizeof text, "%.1000s button %d", device->name, index);
    return VoskIntern(text);
}

VoskInputDevice** VoskDeviceList(VoskWindow* window) { return &window->devices; }

void VoskDeviceAdd(VoskWindow* window, VoskInputDevice* device)
{
    device->window = window;
    device->next = window->devices;
    window->devices = device;
}

uint32_t VoskDeviceId(VoskWindow* window, const char* name)
{
    int even = 0, odd = 0;
    for (size_t i = 0; name[i]; ++i) {
        int value = (signed char)name[i];
        if (i % 2 == 0)
            even += value;
        else
            odd += value;
    }
    // "cursor" sums to 324 at even and 346 at odd places; 346 * 256 + 324 = 88900, masked to
    // 0x5B44, gives id 0x5B440000. Bit 31 stays clear because VoskCodeReleased uses it.
    uint32_t id = (uint32_t)((odd * 256 + even) & 0x7FFF) << 16;
    for (int tries = 0; tries <= 0x8000; ++tries) {
        // Id 0 is refused because its button codes would fall among the typed characters.
        if (id != 0 && !VoskDeviceIdTaken(window, id))
            return id;
        id = (id + 0x10000) & 0x7FFF0000u;
    }
    return 0;
}

void VoskPollDevices(VoskInputDevice* first)
{
    for (VoskInputDevice* device = first; device; device = device->next) {
        if (device->keysEnabled && device->poll)
            device->poll(device);
    }
}

void VoskCloseDevices(VoskWindow* window)
{
    VoskInputDevice* device = window->devices;
    window->devices = nullptr;
    while (device) {
        // Read before destroy, which may free the record.
        VoskInputDevice* next = device->next;
        if (device->openAxes) {
            device->openAxes = 0;
            device->closeAxesOp(device);
        }
        device->destroy(device);
        device = next;
    }
}

int VoskDeviceKeyLookup(VoskWindow* window, VoskInputCode* code, const char* name)
{
    char deviceName[64];
    int index;
    if (!VoskParseIndexed(name, "key", "button", deviceName, &index))
        return 0;
    VoskInputDevice* device = VoskDeviceFind(window, deviceName);
    if (!device || index < 0 || index > 255 || index >= device->keyCount)
        return 0;
    device->keysEnabled = device->enableKeys(device);
    *code = device->id + (uint32_t)index;
    return 1;
}

VoskAxisHandle* VoskAxisOpen(VoskWindow* window, const char* name)
{
    if (!name)
        return nullptr;
    name = VoskAliasResolve(name);
    char deviceName[64];
    int index;
    if (!VoskParseIndexed(name, "axis", "axis", deviceName, &index))
        return nullptr;
    VoskInputDevice* device = VoskDeviceFind(window, deviceName);
    if (!device || index < 0 || index >= device->axisCount)
        return nullptr;
    auto* handle = (VoskAxisHandle*)malloc(sizeof(VoskAxisHandle));
    if (!handle)
        return nullptr;
    // Opening comes after the allocation, so running out of memory leaves the device untouched.
    if (device->openAxes == 0 && !device->openAxesOp(device)) {
        free(handle);
        return nullptr;
    }
    device->openAxes++;
    handle->device = device;
    handle->index = index;
    return handle;
}

int32_t VoskAxisRead(VoskAxisHandle* handle)
{
    return handle ? handle->device->readAxis(handle->device, handle->index) : 0;
}

void VoskAxisClose(VoskAxisHandle* handle)
{
    if (!handle)
        return;
    VoskInputDevice* device = handle->device;
    if (--device->openAxes <= 0) {
        device->closeAxesOp(device);
        device->openAxes = 0;
    }
    free(handle);
}

int VoskAddAxisName(VoskWindow* window, const char* name)
{
    VoskArray* names = &window->axisNamesBuilding;
    if (!names->data)
        return 0;
    for (int i = 0; i < names->count; ++i) {
        if (strcmp(((const char**)names->data)[i], name) == 0)
            return 1;
    }
    // The array stores the pointer and a caller may pass a local buffer, so the text is interned
    // first.
    const char* interned = VoskIntern(name);
    return interned && VoskArrayAppend(names, &interned);
}
