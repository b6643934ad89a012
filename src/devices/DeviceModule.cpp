#include "devices/DeviceModule.h"

#include "devices/ArhCodec.h"
#include "devices/ParamCodec.h"
#include "devices/Registry.h"
#include "devices/StateCodec.h"

namespace pim {

DeviceModule::DeviceModule(ModuleId id, const ValueFormat *format)
    : m_id(id), m_state(makeStateCodec(id)), m_param(makeParamCodec(id)), m_arh(makeArhCodec(id))
{
    m_state->setValueFormat(format);
    m_param->setValueFormat(format);
    if (m_arh)
        m_arh->setValueFormat(format);
}

DeviceModule::~DeviceModule() = default;

const ModuleFacts &DeviceModule::facts() const
{
    return moduleFacts(m_id);
}

} // namespace pim
