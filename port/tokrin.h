#pragma once

#include "Win32Api.h"

#include <array>
#include <cstdint>
#include <string>

// Client of the kernel I/O-permission driver tokrin.sys. Every operation
// returns a result code: 0, NoDeviceHandle, NoServiceManager or the system's
// last-error code. Nothing here shows anything to the user.

inline constexpr int32_t ResultNoDeviceHandle = 9997;
inline constexpr int32_t ResultNoServiceManager = 9998;

struct TErrorMsg {
    int32_t Code;
    const char* Msg;
};

extern const std::array<TErrorMsg, 30> ErrorMessages;

uint32_t MakeControlCode(uint32_t DeviceType, uint32_t Function, uint32_t Method, uint32_t Access);

inline constexpr uint32_t DriverDeviceType = 0xF100;
inline constexpr uint32_t FunctionWritePermissionByte = 0x911;
inline constexpr uint32_t FunctionReadPermissionByte = 0x912;
inline constexpr uint32_t FunctionApplyPermissionMap = 0x920;

class TTOKRIN_Driver {
public:
    explicit TTOKRIN_Driver(TWin32Api& Api);

    int32_t OpenServiceManager();
    int32_t CloseServiceManager();
    int32_t InstallDriver();
    int32_t StartDriver();
    int32_t StopDriver();
    int32_t RemoveDriver();
    int32_t OpenDevice();
    int32_t CloseDevice();
    int32_t DeviceRequest(uint32_t& Value, uint32_t Function);
    int32_t DeviceByteRequest(uint16_t Index, uint8_t& Value, uint32_t Function);
    int32_t WritePermissionByte(uint16_t Index, uint8_t Value);
    int32_t ReadPermissionByte(uint16_t Index, uint8_t& Value);
    int32_t ApplyPermissionMap();
    int32_t SetPortRangePermission(uint16_t First, uint16_t Last, bool Grant);

    std::string ProgramFolder;
    std::string DriverFolder;
    std::string DriverName;
    std::string DriverPath;
    TWinHandle ServiceManager = 0;
    TWinHandle DeviceHandle = InvalidHandleValue;

private:
    template <typename TAction> int32_t WithService(TAction Action);
    int32_t LastError();

    TWin32Api& Api;
};
