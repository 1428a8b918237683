/*
 * Checks the table of browser-app files compiled into the binary. Every file in the built dist
 * folder must appear with the same bytes, the table size must equal the file count, and the paths
 * must be in strictly increasing order for the lookup. The lookup maps "/", the empty path and a
 * few spellings of index.html to the index entry, and returns null for missing files, folders,
 * wrong case and paths with "..". Both tests skip when no app was built in.
 */
#include "embedded.h"

#include "tmpdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

using testutil::readFile;

TEST(EmbeddedApp, EveryBuiltFileIsEmbeddedByteForByte)
{
    const fs::path dist = fs::path(VOREL_FRONTEND_DIST);
    if (!fs::is_directory(dist))
        GTEST_SKIP() << "browser app not built into this binary (" << dist << " missing)";

    std::size_t count = 0;
    const web::EmbeddedFile* files = web::embeddedFiles(&count);
    std::size_t onDisk = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file())
            continue;
        ++onDisk;
        const std::string rel = fs::relative(entry.path(), dist).generic_string();
        const web::EmbeddedFile* f = web::findEmbeddedFile("/" + rel);
        ASSERT_NE(f, nullptr) << rel;
        // Table paths are stored without the leading slash that the lookup is given.
        EXPECT_EQ(f->path, rel);
        EXPECT_EQ(f->data, readFile(entry.path())) << rel;
    }
    EXPECT_EQ(count, onDisk);
    // Strict less-than also rules out duplicate paths.
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_LT(files[i - 1].path, files[i].path) << "table must stay sorted for the lookup";
}

TEST(EmbeddedApp, LookupRules)
{
    std::size_t count = 0;
    web::embeddedFiles(&count);
    if (count == 0)
        GTEST_SKIP() << "browser app not built into this binary";

    const web::EmbeddedFile* index = web::findEmbeddedFile("/index.html");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->contentType, "text/html; charset=utf-8");
    EXPECT_NE(index->data.find("<title>VOREL-PRO</title>"), std::string_view::npos);
    for (const char* p : {"/", "", "index.html", "//index.html"})
        EXPECT_EQ(web::findEmbeddedFile(p), index) << p;

    const web::EmbeddedFile* ico = web::findEmbeddedFile("/fav.ico");
    ASSERT_NE(ico, nullptr);
    EXPECT_EQ(ico->contentType, "image/x-icon");

    for (const char* p : {"/nope.html", "/assets", "/assets/", "/Camera", "/index.htm", "/../index.html"})
        EXPECT_EQ(web::findEmbeddedFile(p), nullptr) << p;
}
