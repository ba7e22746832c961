#pragma once
// The reader's tagged value. Arrays, dictionaries and streams are shared:
// every object that points to one holds one reference to it.
#include <cstdint>
#include <string>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

class CPdfArray;
class CPdfDict;
class CPdfStream;
class CPdfXRef;

enum EPdfObjectType : int32_t {
  ePdfBool = 0,
  ePdfInt = 1,
  ePdfReal = 2,
  ePdfString = 3,
  ePdfName = 4,
  ePdfNull = 5,
  ePdfArray = 6,
  ePdfDict = 7,
  ePdfStream = 8,
  ePdfRef = 9,
  ePdfCmd = 10,
  ePdfError = 11,
  ePdfEof = 12,
  ePdfNone = 13
};

class CPdfObject {
 public:
  CPdfObject();
  CPdfObject(const CPdfObject& src);
  CPdfObject(CPdfObject&& src) noexcept;
  CPdfObject& operator=(const CPdfObject& src);
  CPdfObject& operator=(CPdfObject&& src) noexcept;
  virtual ~CPdfObject();

  // Releases the value; the object is ePdfNone afterwards.
  void Free();
  // Makes this object a copy of src (whatever it held is released first).
  void Copy(const CPdfObject& src);
  void CopyTo(CPdfObject& dst) const;
  // A reference is fetched through xref (when there is one); anything else
  // is copied.
  void Fetch(CPdfXRef* xref, CPdfObject& out) const;

  void InitBool(bool value);
  void InitInt(int32_t value);
  void InitReal(double value);
  // Texts are taken up to their first zero byte.
  void InitString(const char* text);
  void InitName(const char* text);
  void InitCmd(const char* text);
  void InitNull();
  void InitArray(CPdfXRef* xref);
  void InitDict(CPdfXRef* xref);
  void InitDict(CPdfDict* dict);
  void InitStream(CPdfStream* stream);
  void InitRef(int32_t num, int32_t gen);
  void InitError();
  void InitEof();

  EPdfObjectType GetType() const { return m_type; }
  bool IsBool() const { return m_type == ePdfBool; }
  bool IsInt() const { return m_type == ePdfInt; }
  bool IsReal() const { return m_type == ePdfReal; }
  bool IsString() const { return m_type == ePdfString; }
  bool IsName() const { return m_type == ePdfName; }
  bool IsName(const char* text) const;
  bool IsNull() const { return m_type == ePdfNull; }
  bool IsArray() const { return m_type == ePdfArray; }
  bool IsDict() const { return m_type == ePdfDict; }
  bool IsStream() const { return m_type == ePdfStream; }
  bool IsRef() const { return m_type == ePdfRef; }
  bool IsCmd() const { return m_type == ePdfCmd; }
  bool IsCmd(const char* text) const;
  bool IsError() const { return m_type == ePdfError; }
  bool IsEof() const { return m_type == ePdfEof; }
  bool IsNone() const { return m_type == ePdfNone; }

  // Getters of another kind give 0, "" or nullptr.
  bool GetBool() const { return m_type == ePdfBool && m_value.boolean; }
  int32_t GetInt() const { return m_type == ePdfInt ? m_value.integer : 0; }
  double GetReal() const { return m_type == ePdfReal ? m_value.real : 0.0; }
  const char* GetString() const { return m_type == ePdfString ? m_text.c_str() : ""; }
  const char* GetName() const { return m_type == ePdfName ? m_text.c_str() : ""; }
  const char* GetCmd() const { return m_type == ePdfCmd ? m_text.c_str() : ""; }
  CPdfArray* GetArray() const { return m_type == ePdfArray ? m_value.array : nullptr; }
  CPdfDict* GetDict() const { return m_type == ePdfDict ? m_value.dict : nullptr; }
  CPdfStream* GetStream() const { return m_type == ePdfStream ? m_value.stream : nullptr; }
  int32_t GetRefNum() const { return m_type == ePdfRef ? m_value.ref.num : 0; }
  int32_t GetRefGen() const { return m_type == ePdfRef ? m_value.ref.gen : 0; }

 private:
  void InitText(EPdfObjectType type, const char* text);

  EPdfObjectType m_type;
  union Value {
    bool boolean;
    int32_t integer;
    double real;
    struct {
      int32_t num;
      int32_t gen;
    } ref;
    CPdfArray* array;
    CPdfDict* dict;
    CPdfStream* stream;
  } m_value;
  std::string m_text;
};

TL_READER_END
