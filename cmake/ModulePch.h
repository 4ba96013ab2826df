// The standard headers most module sources take, compiled once per build for every module
// (cmake/QorModule.cmake). Under C++20 <memory>, <atomic> and <string> alone take most of a
// second to parse in each source that reaches them. Only standard headers belong here: a
// module's sources must still include what they use.
#pragma once

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>
