// Values, containers and the exception.
#include <gtest/gtest.h>

#include "ReaderTestSupport.h"

namespace readertest {
namespace {

TEST(ReaderValues, CopiesShareContainersAndOwnTexts) {
  CPdfObject text;
  text.InitString("hello");
  CPdfObject textCopy(text);
  // Freeing the original must leave the copy's text intact, which holds only if the copy has its
  // own.
  text.Free();
  EXPECT_TRUE(text.IsNone());
  EXPECT_STREQ(textCopy.GetString(), "hello");

  CPdfObject array;
  array.InitArray(nullptr);
  CPdfObject one;
  one.InitInt(1);
  array.GetArray()->Add(one);
  CPdfObject arrayCopy;
  array.CopyTo(arrayCopy);
  // Both objects point at one array, so it has to outlive the first holder, freed next.
  EXPECT_EQ(arrayCopy.GetArray(), array.GetArray());
  array.Free();
  ASSERT_TRUE(arrayCopy.IsArray());
  CPdfObject element;
  arrayCopy.GetArray()->Get(0, element);
  EXPECT_EQ(element.GetInt(), 1);
  // An index past the end gives null and replaces the 1 that element held.
  arrayCopy.GetArray()->Get(1, element);
  EXPECT_TRUE(element.IsNull());
}

TEST(ReaderValues, TextsEndAtTheirFirstZeroByte) {
  const char text[] = {'a', 'b', '\0', 'c', '\0'};
  CPdfObject obj;
  obj.InitString(text);
  EXPECT_STREQ(obj.GetString(), "ab");
  // A null text counts as empty, and the new name replaces the string obj held.
  obj.InitName(nullptr);
  EXPECT_STREQ(obj.GetName(), "");
  EXPECT_TRUE(obj.IsName(""));
}

TEST(ReaderValues, CmdComparesWholeText) {
  CPdfObject cmd;
  cmd.InitCmd("obj");
  // Both type and full text must match: neither the prefix "ob" nor the longer "objx" will do, nor
  // a name with the same text.
  EXPECT_TRUE(cmd.IsCmd("obj"));
  EXPECT_FALSE(cmd.IsCmd("ob"));
  EXPECT_FALSE(cmd.IsCmd("objx"));
  CPdfObject name;
  name.InitName("obj");
  EXPECT_FALSE(name.IsCmd("obj"));
}

TEST(ReaderValues, DictionaryKeepsFirstValueAndWalksInKeyOrder) {
  ParsedObject parsedDict("<< /B 2 /A 1 /A 2 /C (x) >>");
  CPdfObject& dict = parsedDict.obj;
  ASSERT_TRUE(dict.IsDict());
  CPdfDict* d = dict.GetDict();
  EXPECT_EQ(d->GetLength(), 3);
  CPdfObject value;
  // A stands twice in the source, with 1 and then 2; the first value stays and the second adds no
  // entry, hence length 3.
  d->Lookup("A", value);
  EXPECT_EQ(value.GetInt(), 1);
  d->Lookup("Missing", value);
  EXPECT_TRUE(value.IsNull());
  std::string keys;
  for (int i = 0; i < d->GetLength(); ++i) keys += d->GetKey(i);
  EXPECT_EQ(keys, "ABC");
  // Indexes follow key order, not source order: 0 is A although B was written first, and 2 is C.
  // Outside 0 to 2 the value is null and the key is "".
  d->GetValNF(2, value);
  EXPECT_STREQ(value.GetString(), "x");
  d->GetValNF(0, value);
  EXPECT_EQ(value.GetInt(), 1);
  d->GetValNF(3, value);
  EXPECT_TRUE(value.IsNull());
  EXPECT_STREQ(d->GetKey(-1), "");
}

TEST(ReaderValues, LookupWithoutTableGivesTheReference) {
  ParsedObject parsedDict("<< /P 5 0 R >>");
  CPdfObject& dict = parsedDict.obj;
  CPdfObject value;
  // The object was parsed with no xref, so Lookup cannot follow 5 0 R and gives the same result as
  // LookupNF.
  dict.GetDict()->Lookup("P", value);
  EXPECT_EQ(Describe(value), "ref:5,0");
  dict.GetDict()->LookupNF("P", value);
  EXPECT_EQ(Describe(value), "ref:5,0");
}

TEST(ReaderValues, ExceptionCarriesItsMessage) {
  EXPECT_STREQ(CPdfException("").GetMessage(), "");
  // A null message reads as an empty one, so GetMessage can go straight into a string compare.
  EXPECT_STREQ(CPdfException(nullptr).GetMessage(), "");
  const CPdfException original("PDF file was damaged");
  const CPdfException copy(original);
  EXPECT_STREQ(copy.GetMessage(), "PDF file was damaged");
}

TEST(ReaderValues, LookupIntoTheObjectHoldingTheDictionary) {
  // The dictionary's last holder is overwritten by the lookup itself.
  ParsedObject parsedObj("<< /Inner << /X 7 >> >>");
  CPdfObject& obj = parsedObj.obj;
  // Source and target are the same object: obj turns from the outer dictionary into the inner one,
  // then into 7. Lookup must get hold of the value before it lets go of the dictionary containing
  // it.
  obj.GetDict()->Lookup("Inner", obj);
  ASSERT_TRUE(obj.IsDict());
  obj.GetDict()->Lookup("X", obj);
  EXPECT_EQ(obj.GetInt(), 7);
}

}  // namespace
}  // namespace readertest
