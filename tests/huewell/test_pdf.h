#pragma once
// Small PDF files written byte by byte for the colour tests: pages with a
// content stream, optional image XObjects (/Im0, /Im1, ...) and a Helvetica
// font (/F1).
#include <string>
#include <utility>
#include <vector>

#include "support/classic_pdf.h"

struct TestImage {
    int width = 1;
    int height = 1;
    std::string colourSpace = "/DeviceRGB";
    std::string samples;  // 8 bits per component, rows top to bottom
    std::string extra;    // more dictionary entries, e.g. "/SMask 9 0 R"
};

struct TestPage {
    TestPage(std::string contentA = "", std::vector<TestImage> imagesA = {}, std::string mediaBoxA = "[0 0 200 200]", std::string extraA = "",
             std::string resourcesA = "")
        : content(std::move(contentA)), images(std::move(imagesA)), mediaBox(std::move(mediaBoxA)), extra(std::move(extraA)), resources(std::move(resourcesA))
    {
    }

    std::string content;
    std::vector<TestImage> images;
    std::string mediaBox;
    std::string extra;      // more page dictionary entries
    std::string resources;  // more resource entries, e.g. "/Shading << ... >>"
};

inline std::string MakeTestPdf(const std::vector<TestPage>& pages)
{
    std::vector<std::string> objects(3);  // 1 catalog, 2 page tree, 3 font
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    std::string kids;
    for (const TestPage& page : pages) {
        int pageNum = int(objects.size()) + 1;
        int contentNum = pageNum + 1;
        objects.push_back("");
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content + "\nendstream");
        std::string xobjects;
        for (size_t i = 0; i < page.images.size(); ++i) {
            const TestImage& im = page.images[i];
            int num = int(objects.size()) + 1;
            objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(im.width) + " /Height " + std::to_string(im.height) +
                              " /ColorSpace " + im.colourSpace + " /BitsPerComponent 8 /Length " + std::to_string(im.samples.size()) + " " + im.extra +
                              " >>\nstream\n" + im.samples + "\nendstream");
            xobjects += "/Im" + std::to_string(i) + " " + std::to_string(num) + " 0 R ";
        }
        objects[pageNum - 1] = "<< /Type /Page /Parent 2 0 R /MediaBox " + page.mediaBox + " /Contents " + std::to_string(contentNum) +
                               " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << " + xobjects + ">> " + page.resources + " >> " + page.extra + " >>";
        kids += std::to_string(pageNum) + " 0 R ";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return ClassicPdf(objects);
}

// Pixel data of a picture: fn(x, y) gives the red, green and blue bytes.
template <typename Fn>
std::string RgbSamples(int width, int height, Fn fn)
{
    std::string s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char rgb[3];
            fn(x, y, rgb);
            s.append(reinterpret_cast<char*>(rgb), 3);
        }
    return s;
}
