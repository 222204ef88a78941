#pragma once

#include <functional>
#include <vector>

class TfrmMain;

// What a user does on each page, in order, from "Init Port" to playing a
// file: tests run the same actions under different conditions.
struct TPageAction {
    const char* Name;
    std::function<void(TfrmMain&)> Run;
};

const std::vector<TPageAction>& PageActions();
