// vm_feedsample: writes the sample promotion feed and draws its pictures into a folder.
#include <iostream>

#include "SampleFeed.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vm_feedsample FOLDER\n";
        return 2;
    }
    return SampleFeed::write(argv[1]) ? 0 : 1;
}
