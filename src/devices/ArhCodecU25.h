#pragma once
// Archive of type 225: one system, 96-byte records, generic reply check.

#include "devices/ArhCodecSingle.h"

namespace pim {

class ArhCodecU25 : public ArhCodecSingle {
public:
    ArhCodecU25();
};

} // namespace pim
