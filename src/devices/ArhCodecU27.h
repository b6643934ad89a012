#pragma once
// Archive of type 227: one system, 80-byte records, generic reply check.

#include "devices/ArhCodecSingle.h"

namespace pim {

class ArhCodecU27 : public ArhCodecSingle {
public:
    ArhCodecU27();
};

} // namespace pim
