// Table figures painted at 96 dpi and compared with the pictures kept in
// tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1 writes them anew).
#include "table_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

class TablePicturesTest : public TableFigTest {};

} // namespace
