/*
 * Keeps one pointer to the installed readers and falls back to constant readers of empty tables,
 * so callers need no null test.
 */
#include "Common/ClientTables.h"

#include <cstring>

namespace {

int32_t NoMaxID() { return -1; }
int32_t NoRows() { return 0; }
template <class ROW> bool NoRow(int32_t, ROW*) { return false; }
// Zeroes the whole row, since this reader cannot answer false.
void NoArt(const ItemDisplayInfoRec*, CLIENTITEMDISPLAYROW* row) { memset(row, 0, sizeof *row); }

constexpr CLIENTTABLES s_empty = {
  NoMaxID, NoRow<CLIENTRACEROW>, NoRows, NoRow<CLIENTTEXTUREVARIATIONROW>, NoRows, NoRow<CLIENTHAIRGEOSETROW>,
  NoRows,  NoRow<CLIENTVARIATIONROW>, NoRows, NoRow<CLIENTFACIALHAIRROW>, NoRow<CLIENTHELMETVISROW>, NoArt,
};

}  // namespace

const CLIENTTABLES* g_clientTables = &s_empty;

void ClientTablesInstall(const CLIENTTABLES* tables) { g_clientTables = tables ? tables : &s_empty; }
