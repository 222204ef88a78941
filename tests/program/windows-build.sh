#!/bin/sh
# Compiles the port layer, Windows code included, with the 32-bit MinGW
# cross-compiler and links a small program against it.
set -eu
src=$1
out=$2
cxx=i686-w64-mingw32-g++
command -v $cxx >/dev/null || { echo "FAIL: $cxx is not installed"; exit 1; }
rm -rf "$out" && mkdir -p "$out"
cd "$out"
for file in "$src"/port/*.cpp "$src"/port/windows/*.cpp; do
  $cxx -std=c++20 -Wall -Wextra -Werror -O2 -I"$src" -c "$file" -o "$(basename "$file" .cpp).o"
done
cat > check.cpp <<'CPP'
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/SystemPorts.h"
int main()
{
    std::string Error;
    auto Port = CreateSystemPortBackend("", Error);
    const bool Found = SystemHasDefaultPort() && Port;
    TSession Session(std::move(Port));
    return Found && OpenPortAccess(Session) ? 0 : 1;
}
CPP
$cxx -std=c++20 -Wall -Wextra -Werror -I"$src" -c check.cpp -o check.o
$cxx -static -o check.exe ./*.o -ladvapi32
echo "windows build: all passed"
