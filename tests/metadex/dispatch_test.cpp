// The type information of IMetadexCom and late-bound calls by name.
#include <gtest/gtest.h>

#include "metadex/IMetadexCom.h"
#include "metadex/MetadexCom.h"
#include "tests/metadex/MetadexObject.h"

using namespace win32;
using namespace metadextest;
using metadex::IMetadexCom;

namespace {

// One expected row of the type information. The get and put of a property are two rows that share
// an id and differ in kind; params leaves out the result, whose type is in retval, VT_EMPTY for a
// put.
struct Member {
    DISPID id;
    std::uint16_t kind;
    const char* name;
    std::vector<VARTYPE> params;
    VARTYPE retval;
    const char* help;
};

// The interface's members in their table order after IDispatch.
const std::vector<Member> kMembers = {
    {5, DISPATCH_METHOD, "getMetadexFile", {VT_BSTR, VT_BSTR}, VT_BSTR, "method getMetadexFile"},
    {6, DISPATCH_PROPERTYPUT, "removeInfo", {VT_I4}, VT_EMPTY, "property removeInfo"},
    {7, DISPATCH_PROPERTYPUT, "strImport", {VT_BSTR}, VT_EMPTY, "property strImport"},
    {11, DISPATCH_PROPERTYPUT, "strImportXmp", {VT_BSTR}, VT_EMPTY, "property strImportXmp"},
    {30, DISPATCH_PROPERTYPUT, "removeXmp", {VT_I4}, VT_EMPTY, "property removeXmp"},
    {35, DISPATCH_PROPERTYPUT, "strExport", {VT_BSTR}, VT_EMPTY, "property strExport"},
    {36, DISPATCH_PROPERTYPUT, "strExportXmp", {VT_BSTR}, VT_EMPTY, "property strExportXmp"},
    {37, DISPATCH_PROPERTYGET, "title", {}, VT_BSTR, "property title"},
    {37, DISPATCH_PROPERTYPUT, "title", {VT_BSTR}, VT_EMPTY, "property title"},
    {38, DISPATCH_PROPERTYGET, "author", {}, VT_BSTR, "property author"},
    {38, DISPATCH_PROPERTYPUT, "author", {VT_BSTR}, VT_EMPTY, "property author"},
    {39, DISPATCH_PROPERTYGET, "subject", {}, VT_BSTR, "property subject"},
    {39, DISPATCH_PROPERTYPUT, "subject", {VT_BSTR}, VT_EMPTY, "property subject"},
    {40, DISPATCH_PROPERTYGET, "keywords", {}, VT_BSTR, "property keywords"},
    {40, DISPATCH_PROPERTYPUT, "keywords", {VT_BSTR}, VT_EMPTY, "property keywords"},
    {41, DISPATCH_PROPERTYGET, "producer", {}, VT_BSTR, "property producer"},
    {41, DISPATCH_PROPERTYPUT, "producer", {VT_BSTR}, VT_EMPTY, "property producer"},
    {42, DISPATCH_PROPERTYGET, "created", {}, VT_BSTR, "property created"},
    {42, DISPATCH_PROPERTYPUT, "created", {VT_BSTR}, VT_EMPTY, "property created"},
    {43, DISPATCH_PROPERTYGET, "modified", {}, VT_BSTR, "property modified"},
    {43, DISPATCH_PROPERTYPUT, "modified", {VT_BSTR}, VT_EMPTY, "property modified"},
    {44, DISPATCH_PROPERTYGET, "appliaction", {}, VT_BSTR, "property appliaction"},
    {44, DISPATCH_PROPERTYPUT, "appliaction", {VT_BSTR}, VT_EMPTY, "property appliaction"},
};

// The shared test object, called through its interface.
struct Object : MetadexObject {
    // The base class is built before this member, so the pointer is ready here; it adds no
    // reference and is valid only as long as the Object.
    IMetadexCom* const com = operator->();
};

DISPID IdOf(IDispatch* dispatch, const char* name)
{
    // GetIDsOfNames takes writable wide text, hence the copy. Each char is widened by itself,
    // which is right for ASCII names only.
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    LPOLESTR names[] = {wide.data()};
    DISPID id = 0;
    // A failed lookup is recorded but does not stop the helper, which then returns whatever the
    // call left in id.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK) << name;
    return id;
}

// The VARIANT borrows the text and the caller's Bstr still frees it, so the result must not go
// through VariantClear.
VARIANT BstrArg(BSTR text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

HRESULT Put(IDispatch* dispatch, const char* name, VARIANT value)
{
    // A property put has to name its value with this id; the same value passed unnamed is refused
    // with DISP_E_PARAMNOTFOUND, as the last test shows.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return dispatch->Invoke(IdOf(dispatch, name), IID_NULL, 0x409, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                            nullptr);
}

// getMetadexFile by name; the result text, or "<hr>" on failure.
std::string CallByName(IDispatch* dispatch, const std::string& input, const std::string& output)
{
    Bstr in(input), out(output);
    VARIANT args[] = {BstrArg(out.get()), BstrArg(in.get())};  // last argument first
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    // Both flags are passed, as late-bound callers do when they want a result and cannot tell a
    // method from a property get; the member's kind has to match just one of them.
    const HRESULT hr = dispatch->Invoke(IdOf(dispatch, "getMetadexFile"), IID_NULL, 0x409,
                                        DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr);
    if (hr != S_OK || result.vt != VT_BSTR)
        return "<" + std::to_string(hr) + ">";
    // The text is copied first because VariantClear frees the BSTR, which belongs to the caller.
    const std::string text = Utf8FromBstr(result.bstrVal);
    VariantClear(&result);
    return text;
}

}  // namespace

TEST(Dispatch, TypeInformationListsTheMembersWithIdsTypesAndHelpStrings)
{
    Object object;
    std::uint32_t count = 0;
    ASSERT_EQ(object.com->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    // With a count of 1, index 0 is the only valid one, so 1 is already out of range.
    EXPECT_EQ(object.com->GetTypeInfo(1, 0x409, &info), DISP_E_BADINDEX);
    ASSERT_EQ(object.com->GetTypeInfo(0, 0x409, &info), S_OK);

    GUID iid;
    ASSERT_EQ(info->GetGuid(&iid), S_OK);
    EXPECT_EQ(iid, metadex::IID_IMetadexCom);
    Bstr name, help;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.out(), help.out()), S_OK);
    EXPECT_EQ(name.utf8(), "IMetadexCom");
    EXPECT_EQ(help.utf8(), "IMetadexCom Interface");

    ASSERT_EQ(info->GetFuncCount(&count), S_OK);
    // Has to stop the test on a mismatch, since count bounds the index into kMembers below.
    ASSERT_EQ(count, kMembers.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
        // Rows are compared by position, so a member moved in the table fails here even if its id
        // is unchanged.
        const Member& want = kMembers[i];
        EXPECT_EQ(desc->memid, want.id) << want.name;
        EXPECT_EQ(desc->invkind, want.kind) << want.name;
        EXPECT_STREQ(desc->name, want.name);
        EXPECT_STREQ(desc->helpString, want.help);
        // Comparing whole vectors checks the number of parameters too. getMetadexFile takes three
        // arguments in a direct call, but lists two here and its result as retval.
        EXPECT_EQ(std::vector<VARTYPE>(desc->paramTypes, desc->paramTypes + desc->paramCount), want.params) << want.name;
        EXPECT_EQ(desc->retval, want.retval) << want.name;
        EXPECT_EQ(IdOf(object.com, want.name), want.id);
    }
    // Gives back the reference that the successful GetTypeInfo call handed out.
    info->Release();
}

TEST(Dispatch, NamesAreFoundWithoutRegardToCaseWithTheirParameters)
{
    Object object;
    EXPECT_EQ(IdOf(object.com, "TITLE"), 37);
    std::u16string method = u"getmetadexfile", second = u"m_outputFile", wrong = u"nothing";
    // The first name is the member and those after it are its parameters, numbered from 0, so
    // m_outputFile as the second parameter gets 1.
    LPOLESTR names[] = {method.data(), second.data()};
    DISPID ids[2] = {};
    EXPECT_EQ(object.com->GetIDsOfNames(IID_NULL, names, 2, 0x409, ids), S_OK);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 1);
    names[0] = wrong.data();
    EXPECT_EQ(object.com->GetIDsOfNames(IID_NULL, names, 1, 0x409, ids), DISP_E_UNKNOWNNAME);
    // The failed lookup must overwrite the 5 left in ids[0] by the call before, so that a caller
    // who ignores the error has no usable id.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST(Dispatch, ALateBoundCallGivesTheDirectCallsResult)
{
    TempDir folder;
    const std::string pdf = folder.Write("in.pdf", SamplePdf());
    // Both objects get the same settings, one by name and one directly, so any difference in the
    // results comes from the late-bound path.
    Object late, direct;

    VARIANT zero;
    VariantInit(&zero);
    zero.vt = VT_I4;
    zero.lVal = 0;
    ASSERT_EQ(Put(late.com, "removeXmp", zero), S_OK);
    ASSERT_EQ(direct.com->put_removeXmp(0), S_OK);
    Bstr title("New");
    // A plain copy will do because a VT_I4 value owns nothing.
    VARIANT one = zero;
    one.lVal = 1;
    ASSERT_EQ(Put(late.com, "removeInfo", one), S_OK);
    ASSERT_EQ(direct.com->put_removeInfo(1), S_OK);

    Bstr in(pdf), out(folder / "direct.pdf"), result;
    ASSERT_EQ(direct.com->getMetadexFile(in.get(), out.get(), result.out()), S_OK);
    EXPECT_EQ(CallByName(late.com, pdf, folder / "late.pdf"), result.utf8());
    // The files must agree byte for byte although their names differ, so the output name must not
    // find its way into the content.
    EXPECT_EQ(TempDir::ReadFile(folder / "late.pdf"), TempDir::ReadFile(folder / "direct.pdf"));
    // A missing input is reported in the result text with S_OK; a failing HRESULT would have shown
    // as a number in angle brackets.
    EXPECT_EQ(CallByName(late.com, folder / "missing.pdf", folder / "x.pdf"), "Can't open file");

    // A get by name gives the empty text whatever was put.
    ASSERT_EQ(Put(late.com, "title", BstrArg(title.get())), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(late.com->Invoke(37, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    // A null BSTR counts as the empty text, so there is nothing to free, while the type must still
    // say VT_BSTR.
    EXPECT_EQ(value.bstrVal, nullptr);
}

TEST(Dispatch, BadCallsAreRefusedWithTheirCodes)
{
    Object object;
    Bstr text("x");
    VARIANT arg = BstrArg(text.get());
    // Starts at a value that is no index of the single argument, so the 0 expected after the loop
    // proves that a call wrote it.
    std::uint32_t argError = 99;
    DISPPARAMS oneArg{&arg, nullptr, 1, 0};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS namedArg{&arg, &named, 1, 1};
    struct Case {
        DISPID id;
        std::uint16_t flags;
        DISPPARAMS* params;
        HRESULT result;
    };
    // Id 99 is not in the table, while id 6 is there but not as a method; both give the same code.
    // Id 5 is of the right kind but gets one argument for its two parameters.
    for (const Case& c : {Case{99, DISPATCH_METHOD, &oneArg, DISP_E_MEMBERNOTFOUND},
                          Case{6, DISPATCH_METHOD, &oneArg, DISP_E_MEMBERNOTFOUND},         // put-only property
                          Case{5, DISPATCH_METHOD, &oneArg, DISP_E_BADPARAMCOUNT},
                          Case{7, DISPATCH_PROPERTYPUT, &oneArg, DISP_E_PARAMNOTFOUND},     // value not named
                          Case{6, DISPATCH_PROPERTYPUT, &namedArg, DISP_E_TYPEMISMATCH}}) { // text for a long
        EXPECT_EQ(object.com->Invoke(c.id, IID_NULL, 0x409, c.flags, c.params, nullptr, nullptr, &argError), c.result)
            << c.id;
    }
    EXPECT_EQ(argError, 0u);
    // The same single argument gave DISP_E_BADPARAMCOUNT with IID_NULL, so the interface id is
    // checked before the arguments.
    EXPECT_EQ(object.com->Invoke(5, IID_IDispatch, 0x409, DISPATCH_METHOD, &oneArg,
                                 nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}
