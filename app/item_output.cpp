#include "app/item_output.h"

#include "platform/base/codec.h"
#include "platform/base/fields.h"

// The stored layout, one description for the reader, the writer and the
// layout listing.
template <class IO> void Fields(IO& io, ITEM_OUTPUT& o) {
    io.F32("bin", o.bin);
    io.I16("sort", o.sort);
    io.U16("options", o.options);
}

void ItemOutput_Encode(const ITEM_OUTPUT& o, uint8_t* out) {
    pbase::WriteFields(out, ITEM_OUTPUT_SIZE, o);
}

void ItemOutput_Decode(const uint8_t* in, ITEM_OUTPUT& o) {
    pbase::ReadFields(in, ITEM_OUTPUT_SIZE, o);
}

std::string ItemOutput_Layouts() {
    return pbase::LayoutText<ITEM_OUTPUT>("ITEM_OUTPUT", ITEM_OUTPUT_SIZE);
}
