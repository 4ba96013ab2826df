// The net client of a connection: not built yet. The declarations are the owner's; NetClientStandin.cpp records each call.
#pragma once

#include <cstdint>

class NetClient {
public:
  void DrainEvents();
};
