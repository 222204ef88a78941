#pragma once

#include <QString>

#include <string>

// The core's words, shown.
inline QString Words(const std::string& Text)
{
    return QString::fromStdString(Text);
}
