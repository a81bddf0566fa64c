#include "app/item_output.h"

#include "platform/base/codec.h"

void ItemOutput_Encode(const ITEM_OUTPUT& o, uint8_t* out) {
    pbase::StoreF32(out, o.bin);
    pbase::StoreI16(out + 4, o.sort);
    pbase::StoreU16(out + 6, o.options);
}

void ItemOutput_Decode(const uint8_t* in, ITEM_OUTPUT& o) {
    o.bin = pbase::LoadF32(in);
    o.sort = pbase::LoadI16(in + 4);
    o.options = pbase::LoadU16(in + 6);
}
