// The running byte sum of the record files' checksums: every byte added as
// an unsigned number, modulo 2^32.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pbase {

uint32_t ByteSum(const void* data, size_t n);

} // namespace pbase
