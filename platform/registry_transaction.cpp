/*
 * Holds the registry for a scope; transactions nested on the same thread join the outermost, whose
 * end writes the changes.
 */
#include "platform/registry_transaction.h"

#include "platform/registry_store.h"

namespace win32 {

RegistryTransaction::RegistryTransaction(platform::Durability sync) : m_outermost(registry_detail::HoldRegistry(sync))
{
}

RegistryTransaction::~RegistryTransaction()
{
    End();
}

LSTATUS RegistryTransaction::End(std::string* failed)
{
    if (!m_outermost)
        return ERROR_SUCCESS;
    // A second End, such as the destructor's, must not release a later transaction's hold.
    m_outermost = false;
    return registry_detail::ReleaseRegistry(failed);
}

platform::Durability RegistryTransaction::CurrentSync()
{
    return registry_detail::HeldRegistrySync();
}

}  // namespace win32
