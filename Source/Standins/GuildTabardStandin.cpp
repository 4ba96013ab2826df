// Owner: Source/Guild/GuildInfo.cpp
#include "Guild/GuildInfo.h"
#include "Standins/GuildTabardStandinControl.h"
#include "Standins/Standins.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace {

std::map<uint32_t, std::array<int32_t, 5>> s_known;
std::map<uint32_t, std::array<int32_t, 5>> s_cached;
std::vector<std::pair<uint32_t, GUILDTABARDCALLBACK>> s_waiting;
bool s_serving = false;   // a test plays the server; nothing else would answer a waiting callback

}  // namespace

int GuildGetTabardInfo(uint32_t guildId, GUILDTABARDCALLBACK callback, int32_t* emblemStyle, int32_t* emblemColor,
                       int32_t* borderStyle, int32_t* borderColor, int32_t* background) {
  StandinsRecord("GuildGetTabardInfo(%u)", guildId);
  int32_t* out[5] = {emblemStyle, emblemColor, borderStyle, borderColor, background};
  auto     found  = s_cached.find(guildId);
  for (uint32_t i = 0; i < 5; ++i)
    if (out[i])
      *out[i] = found != s_cached.end() ? found->second[i] : -1;
  if (found != s_cached.end())
    return 1;
  if (callback && s_serving)
    s_waiting.emplace_back(guildId, callback);
  return 0;
}

void GuildTabardStandinSet(uint32_t guildId, const int32_t values[5]) {
  s_serving = true;
  std::array<int32_t, 5>& v = s_known[guildId];
  for (uint32_t i = 0; i < 5; ++i)
    v[i] = values[i];
}

void GuildTabardStandinDeliver() {
  for (const auto& k : s_known)
    s_cached[k.first] = k.second;
  std::vector<std::pair<uint32_t, GUILDTABARDCALLBACK>> waiting;
  waiting.swap(s_waiting);
  for (const auto& w : waiting)
    w.second(w.first, s_cached.count(w.first) ? 1 : 0);
}

void GuildTabardStandinReset() {
  s_serving = true;
  s_known.clear();
  s_cached.clear();
  s_waiting.clear();
}
