#pragma once
// The members of IMetadexCom, in the order of its function table after
// IDispatch: kind, dispatch id, name, help string. The interface, its type
// information and its late-bound calls are all made from this one list.
//
// Kinds: METHOD_FILE (getMetadexFile), PUT_LONG and PUT_BSTR (write-only
// properties), PROP_BSTR (a get followed by a put).
#define METADEX_COM_MEMBERS(X)                                        \
    X(METHOD_FILE, 5, getMetadexFile, "method getMetadexFile")       \
    X(PUT_LONG, 6, removeInfo, "property removeInfo")                \
    X(PUT_BSTR, 7, strImport, "property strImport")                  \
    X(PUT_BSTR, 11, strImportXmp, "property strImportXmp")           \
    X(PUT_LONG, 30, removeXmp, "property removeXmp")                 \
    X(PUT_BSTR, 35, strExport, "property strExport")                 \
    X(PUT_BSTR, 36, strExportXmp, "property strExportXmp")           \
    X(PROP_BSTR, 37, title, "property title")                        \
    X(PROP_BSTR, 38, author, "property author")                      \
    X(PROP_BSTR, 39, subject, "property subject")                    \
    X(PROP_BSTR, 40, keywords, "property keywords")                  \
    X(PROP_BSTR, 41, producer, "property producer")                  \
    X(PROP_BSTR, 42, created, "property created")                    \
    X(PROP_BSTR, 43, modified, "property modified")                  \
    X(PROP_BSTR, 44, appliaction, "property appliaction")
