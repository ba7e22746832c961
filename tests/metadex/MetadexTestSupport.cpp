/*
 * Builds the metadata tests' input as object texts; an object's number is its place in the list,
 * so references such as 5 0 R hold only while the order stays.
 */
#include "tests/metadex/MetadexTestSupport.h"

namespace metadextest {

std::string StreamObject(const std::string& dict, const std::string& data)
{
    // Length counts the bytes of data alone, zero bytes included, and not the newline before
    // endstream.
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string SamplePdf(const std::string& info, const std::string& xmp)
{
    return ClassicPdf(
        {
            "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
            StreamObject("", "BT /F1 12 Tf 20 100 Td (Hello page) Tj ET"),
            StreamObject("/Type /Metadata /Subtype /XML", xmp),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< " + info + " >>",
        },
        "/Root 1 0 R /Info 7 0 R");
}

}  // namespace metadextest
