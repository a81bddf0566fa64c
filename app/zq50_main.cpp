// The program zq50: starts the application, runs its event loop, ends it.
#include "app/zqapp.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    CZQApp app;
    if (!app.InitInstance(args)) {
        app.ExitInstance();
        return 1;
    }
    const int code = pui::RunEventLoop();
    app.ExitInstance();
    return code;
}
