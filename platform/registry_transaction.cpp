#include "platform/registry_transaction.h"

#include "platform/registry_store.h"

namespace win32 {

RegistryTransaction::RegistryTransaction(platform::Durability sync) : m_outermost(registry_detail::HoldRegistry(sync))
{
}

RegistryTransaction::~RegistryTransaction()
{
    // A failed write goes unreported: the calls made inside have answered.
    if (m_outermost)
        registry_detail::ReleaseRegistry();
}

platform::Durability RegistryTransaction::CurrentSync()
{
    return registry_detail::HeldRegistrySync();
}

}  // namespace win32
