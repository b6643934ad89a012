#include "devices/ArhCodecSingle.h"

#include "devices/ArhLayout.h"

namespace pim {

QString ArhCodecSingle::checkReply(const Tab &reply, const Identity &id) const
{
    return TestAnswer(reply, replyLength(), Q_Arhiv, id);
}

double ArhCodecSingle::totalsTemperature(double weighted, double volume) const
{
    return arhHundredthsTemperature(weighted, volume);
}

} // namespace pim
