// Watches the X screen for regions of a known colour and prints the wall-clock time (epoch ms) of the
// first frame in which each region shows it. The start-up benchmark runs it beside a program under
// test, so both programs are timed by the same outside observer, from pixels on the screen.
//
// usage: screen_probe [--timeout MS] NAME:X,Y,W,H:RRGGBB ...   prints "NAME EPOCH_MS" or "NAME none"
//        screen_probe --dump FILE.ppm                         writes the whole screen once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Patch {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    int r = 0, g = 0, b = 0;
    bool seen = false;
};

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

bool parse_region(const char* text, Patch& out)
{
    char name[64];
    unsigned colour = 0;
    if (std::sscanf(text, "%63[^:]:%d,%d,%d,%d:%6x", name, &out.x, &out.y, &out.w, &out.h, &colour) != 6)
        return false;
    out.name = name;
    out.r = (colour >> 16) & 0xff;
    out.g = (colour >> 8) & 0xff;
    out.b = colour & 0xff;
    return out.w > 0 && out.h > 0;
}

// A region counts as showing its colour when nine pixels in ten are within a small distance of it:
// text, anti-aliasing and a cursor may cover the rest.
bool shows(Display* display, Window root, const Patch& region)
{
    XImage* image = XGetImage(display, root, region.x, region.y, region.w, region.h, AllPlanes, ZPixmap);
    if (!image)
        return false;
    long close = 0;
    for (int y = 0; y < region.h; ++y)
        for (int x = 0; x < region.w; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            if (std::abs(r - region.r) <= 6 && std::abs(g - region.g) <= 6 && std::abs(b - region.b) <= 6)
                ++close;
        }
    XDestroyImage(image);
    return close * 10 >= static_cast<long>(region.w) * region.h * 9;
}

int dump(Display* display, Window root, const char* path)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    FILE* file = std::fopen(path, "wb");
    if (!image || !file)
        return 1;
    std::fprintf(file, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                    static_cast<unsigned char>(pixel)};
            std::fwrite(rgb, 1, 3, file);
        }
    std::fclose(file);
    XDestroyImage(image);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    double timeout_ms = 20000;
    std::vector<Patch> regions;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dump") && i + 1 < argc)
            return dump(display, root, argv[i + 1]);
        if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) {
            timeout_ms = std::atof(argv[++i]);
            continue;
        }
        Patch region;
        if (!parse_region(argv[i], region)) {
            std::fprintf(stderr, "screen_probe: bad region %s\n", argv[i]);
            return 2;
        }
        regions.push_back(region);
    }
    // Ready to watch: the caller starts the program under test after this line.
    std::printf("ready\n");
    std::fflush(stdout);
    const double deadline = now_ms() + timeout_ms;
    std::size_t left = regions.size();
    while (left > 0 && now_ms() < deadline) {
        const double frame = now_ms();
        for (Patch& region : regions)
            if (!region.seen && shows(display, root, region)) {
                region.seen = true;
                --left;
                std::printf("%s %.1f\n", region.name.c_str(), frame);
                std::fflush(stdout);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const Patch& region : regions)
        if (!region.seen)
            std::printf("%s none\n", region.name.c_str());
    XCloseDisplay(display);
    return 0;
}
