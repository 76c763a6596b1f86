// scripts/install-deps.sh against stand-ins for apt-get, dpkg-query, sudo and sleep: it waits
// for another apt-get's locks instead of failing at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A missing file reads as an empty string, so calls() gives an empty list when apt-get was not run
// at all.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so the file is closed at the end of that statement. Linux refuses to
// execute a file that is still open for writing.
void writeTool(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

class InstallDeps : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin_);
        // Nothing is installed yet; sudo just runs the command; sleeping takes no time.
        writeTool(bin_ / "dpkg-query", "exit 1\n");
        writeTool(bin_ / "sudo", "exec \"$@\"\n");
        writeTool(bin_ / "sleep", "exit 0\n");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // apt-get logs each call; its update fails with `updateFailure` the first `failures` times.
    void aptGet(int failures, const std::string& updateFailure) {
        const std::string calls = (folder_ / "calls").string();
        // Each call is logged before the updates are counted, so the count includes the current
        // one. With failures at 2, the first and second update see 1 and 2 and exit with 100, and
        // the third sees 3 and passes. The failure text sits between single quotes in the shell,
        // so it must not contain one.
        writeTool(bin_ / "apt-get", "echo \"$*\" >> '" + calls + "'\n" +
                                        "case \"$*\" in *update*)\n" + "  if [ $(grep -c update '" +
                                        calls + "') -le " + std::to_string(failures) +
                                        " ]; then\n" + "    echo '" + updateFailure +
                                        "' >&2; exit 100\n" + "  fi;;\n" + "esac\n");
    }
    int run() {
        const std::string script = fs::path(VM_ASSET_DIR).parent_path() / "scripts/install-deps.sh";
        const std::string command = "PATH='" + bin_.string() + "':\"$PATH\" bash '" + script +
                                    "' > '" + (folder_ / "out").string() + "' 2>&1";
        return std::system(command.c_str());
    }
    std::vector<std::string> calls() const {
        std::istringstream in(readText(folder_ / "calls"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The process number keeps test processes running side by side out of each other's folders.
    // bin_ is built from folder_ and must stay below it.
    fs::path folder_ = fs::temp_directory_path() / ("vm-deps-" + std::to_string(::getpid()));
    fs::path bin_ = folder_ / "bin";
};

TEST_F(InstallDeps, WaitsForTheLocksOfAnotherAptGet) {
    aptGet(2, "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)");
    ASSERT_EQ(run(), 0) << readText(folder_ / "out");
    const auto all = calls();
    ASSERT_EQ(all.size(), 4u) << "two refused updates, the one that went through, the install";
    for (const std::string& call : all) EXPECT_THAT(call, HasSubstr("-o DPkg::Lock::Timeout=600"));
    EXPECT_THAT(all[3], HasSubstr("install -y --no-install-recommends build-essential"));
    EXPECT_THAT(readText(folder_ / "out"), HasSubstr("another apt-get holds the package lists"));
}

TEST_F(InstallDeps, OtherFailuresOfTheUpdateStopAtOnce) {
    // Only the first update fails, so a script that tried again would succeed and log more calls.
    aptGet(1, "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease");
    EXPECT_NE(run(), 0);
    EXPECT_EQ(calls().size(), 1u);
}

}  // namespace
