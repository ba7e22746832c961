/*
 * Describes the COM server's registry entries as a tree of plain data and passes that tree to the
 * registrar. UpdateRegistry builds the same tree whether it registers or unregisters, so both
 * directions work on one set of keys.
 */
#include "metadex/MetadexRegistration.h"

#include "metadex/MetadexIds.h"

namespace metadex {

using win32::RegistryScriptKey;

namespace {

RegistryScriptKey Key(const std::string& name, const std::string& value, std::vector<RegistryScriptKey> subkeys = {},
                      RegistryScriptKey::Flag flag = RegistryScriptKey::Plain)
{
    return RegistryScriptKey{name, flag, true, value, {}, std::move(subkeys)};
}

}  // namespace

std::vector<RegistryScriptKey> MetadexRegistryScript(const std::string& modulePath)
{
    const std::string clsid = win32::GuidToString(CLSID_MetadexCom);
    const std::string description = "MetadexCom Class";

    RegistryScriptKey server = Key("InprocServer32", modulePath);
    // The threading model has to be added before classKey is built, because the braced list there
    // copies server.
    server.values.push_back({"ThreadingModel", "Apartment"});
    RegistryScriptKey programmable{"Programmable", RegistryScriptKey::ForceRemove, false, "", {}, {}};
    RegistryScriptKey classKey = Key(clsid, description,
                                     {Key("ProgID", "Metadex.MetadexCom.1"),
                                      Key("VersionIndependentProgID", "Metadex.MetadexCom"), programmable, server,
                                      Key("TypeLib", win32::GuidToString(LIBID_MetadexLib))},
                                     RegistryScriptKey::ForceRemove);
    // CLSID is shared with the other COM classes of the system, hence NoRemove: unregistering must
    // leave it standing, while the class's own key below it is ForceRemove and goes with its whole
    // subtree.
    RegistryScriptKey classes{"CLSID", RegistryScriptKey::NoRemove, false, "", {}, {classKey}};

    return {
        Key("Metadex.MetadexCom.1", description, {Key("CLSID", clsid)}),
        Key("Metadex.MetadexCom", description, {Key("CLSID", clsid), Key("CurVer", "Metadex.MetadexCom.1")}),
        classes,
    };
}

win32::HRESULT UpdateRegistry(bool doRegister, const std::string& modulePath)
{
    return win32::RunRegistryScript(win32::HKEY_CLASSES_ROOT, MetadexRegistryScript(modulePath), doRegister);
}

}  // namespace metadex
