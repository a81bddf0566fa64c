// A project with File New's contents, its picture services installed, a
// fresh folder per test that holds the project file's place, and picture
// files written there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/paint/dib.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/doclist.h"
#include "project/picture.h"
#include "project/project.h"
#include "render/gfx_layout.h"
#include "render/pic_clip.h"
#include "tests/platform_paint/picture_files.h"
#include "tests/project_file/project_builder.h"
#include "tests/support/docfmt_recorder.h"
#include "tests/support/held_file.h"
#include "tests/util/util_start.h"
#include "util/progress.h"
#include "util/vellcore.h"

using Bytes = std::vector<uint8_t>;

class PicTest : public ::testing::Test {
protected:
    void SetUp() override {
        pui::EnsureApp();
        ASSERT_TRUE(Proj_StartForFiles(mu, progress));
        mu.PaintStart();
        static std::atomic<int> serial{0};
        dir = ::testing::TempDir() + "/zqpic" + std::to_string(::getpid()) + "_" +
              std::to_string(serial++);
        pbase::CreateDir(dir + "/img", true);
        project = dir + "/survey.zq5";
        // No document windows: the layout and the views are the recorder's.
        DocFmtRecorder_Install();
        ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
        Fixture_HoldProjectFile(project);
        Pic_InstallHooks();
        Gfx_InstallHooks();
    }
    void TearDown() override {
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack:" << ErrStackText(mu);
        mu.ErrStat_Clear(3);
        Proj_Close(Proj_Get(), 1);
        Proj_SetHooks(nullptr);
        DocFmt_SetHooks(nullptr);
        App_GetOptions()->webImagesDir[0] = 0;
        mu.PaintEnd();
        mu.ExitInstance();
        Remove(dir);
    }
    static void Remove(const std::string& folder) {
        std::vector<pbase::DirEntry> files;
        pbase::ListDir(folder, "*", files);
        for (auto& f : files) {
            if (f.name == "." || f.name == "..") continue;
            const std::string p = folder + "/" + f.name;
            if (pbase::DirExists(p))
                Remove(p);
            else
                pbase::DeleteFile(p);
        }
        pbase::RemoveDir(folder);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Write(const std::string& name, const Bytes& b) const {
        const std::string p = Path(name);
        EXPECT_TRUE(pbase::WriteFileAtomic(p, b.data(), b.size()));
        return p;
    }
    PIC_LIST* List() const { return Pic_ProjectList(); }
    uint16_t TopErr() const { return mu.ErrStat_GetErr(0); }

    // A 24-bit BMP of w x h (without a resolution unless given) whose pixel
    // bytes all hold the value.
    static Bytes Bmp(int w, int h, uint8_t value = 0x40, int32_t ppm = 0) {
        Bytes px(ppaint::DibRowBytes(w, 24) * size_t(h), value);
        return picture_files::BmpFile(w, h, 24, {}, px, 40, ppm);
    }
    // A 24-bit packed DIB of w x h whose pixel bytes hold the value.
    static Bytes Dib(int w, int h, uint8_t value) {
        Bytes d = ppaint::MakeDib(w, h, 24, {});
        std::fill(d.begin() + 40, d.end(), value);
        return d;
    }
    // An embedded picture of a DIB, not yet in a list.
    static PICTURE Embedded(const Bytes& dib) {
        PICTURE p;
        Pic_Init(&p, 0);
        Pic_SetDib(&p, dib.data(), int32_t(dib.size()));
        return p;
    }

    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    std::string dir, project;
};
