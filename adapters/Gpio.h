#pragma once

#include "port/PortBackend.h"

#include <array>
#include <memory>
#include <string>

// The seven lines on a GPIO chip, by line offset.
struct TGpioMap {
    // A Raspberry Pi's SPI header pins: SCLK, MOSI, MISO, CE0 (header pins
    // 23, 19, 21, 24), and GPIO 25, 24, 23 (header pins 22, 18, 16).
    unsigned Scl = 11, Si = 10, So = 9, Ce = 8, Res = 25, Dc = 24, Dreq = 23;
    // The outputs in the order the data register's bits hold them: SCL, SI,
    // RES, CE, D/C.
    std::array<unsigned, 5> Outputs() const { return {Scl, Si, Res, Ce, Dc}; }
    std::array<unsigned, 2> Inputs() const { return {So, Dreq}; }
};

// The seam between the backend and libgpiod: the lines requested together,
// the outputs set at once, the inputs read at once. Tests put a model behind
// it.
class TGpioLines {
public:
    virtual ~TGpioLines() = default;
    // Empty when all lines are held, the outputs at Levels (SCL, SI, RES, CE,
    // D/C) from the moment they are outputs; else one sentence why not.
    virtual std::string Open(const TGpioMap& Map, const std::array<int, 5>& Levels) = 0;
    virtual void Close() = 0;
    // SCL, SI, RES, CE, D/C, as the map's Outputs.
    virtual void SetOutputs(const std::array<int, 5>& Levels) = 0;
    // SO, DREQ.
    virtual std::array<int, 2> GetInputs() = 0;
    virtual std::string Describe() const = 0;
};

// A port on a Linux GPIO chip: no USB, so every access goes out at once.
class TGpioBackend final : public TPortBackend {
public:
    TGpioBackend(std::unique_ptr<TGpioLines> Lines, TGpioMap Map);
    ~TGpioBackend() override;

    std::string Describe() const override;
    bool Open() override;
    bool Close() override;

private:
    uint8_t Read(uint16_t Port) override;
    void Write(uint16_t Port, uint8_t Value) override;
    void RequireOpen() const;

    std::unique_ptr<TGpioLines> Lines;
    TGpioMap Map;
    bool IsOpen = false;
    uint8_t Last = 0;
    uint8_t Control = 0;
};

// "gpiochip0", or "gpiochip0:SCL=11,SI=10,SO=9,CE=8,RES=25,DC=24,DREQ=23"
// (any lines named, the rest as the default map): the chip's name and the
// map, or a sentence why the text is none.
struct TGpioName {
    std::string Chip;
    TGpioMap Map;
    std::string Error;
};
TGpioName ParseGpioName(const std::string& Name);
