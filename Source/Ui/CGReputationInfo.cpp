#include "Ui/CGReputationInfo.h"

int CGReputationInfo::GetStandingRank(int32_t standing) {
  static const int32_t s_floors[6] = {-600, -300, 0, 300, 900, 2100};
  int rank = 0;
  while (rank < 6 && standing >= s_floors[rank])
    ++rank;
  return rank;
}
