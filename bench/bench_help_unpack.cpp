// Unpacking a 1 MB help topic, crunched and squeezed: the viewer's path
// (library file in, temporary file out) against nomarch printing the same
// member of the same library, and helplib extracting it as a process.
#include "dos/program_path.hpp"
#include "dos/spawn_command.hpp"
#include "dos/temp_file.hpp"
#include "helpview/arc_crc.hpp"
#include "helpview/library_scan.hpp"
#include "helpview/pack_member.hpp"
#include "helpview/unpack.hpp"
#include "helpview/viewer_state.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace helpview;

// About 1 MB of help-like text.
std::string topic_text() {
    static const char* words[] = {"the ",       "label ",  "envelope ", "printer ", "margin ",
                                  "field ",     "record ", "press ",    "Esc ",     "to ",
                                  "leave.\r\n", "choose ", "a ",        "file\r\n", "lines "};
    // The seed is fixed, and the standard fixes the sequence mt19937 gives, so every process packs
    // the same text and figures from separate runs compare.
    std::mt19937 rng(11);
    std::string s;
    // The loop stops at the first word that reaches 1,048,576 bytes, so the text can run a few
    // bytes over; the code below uses text.size(), not 1 << 20.
    while (s.size() < (1u << 20))
        s += words[rng() % 15];
    return s;
}

// A scratch folder holding two libraries, each with the same text as its one member. The text is
// initialised before the constructor body runs, so write() can pack it there.
struct Libraries {
    fs::path dir;
    std::string text = topic_text();
    Libraries() {
        dir = fs::temp_directory_path() / ("bench-help-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        write("crunched.arc", PackChoice::crunch);
        write("squeezed.arc", PackChoice::squeeze);
    }
    ~Libraries() {
        // With the error_code overload a folder that can't be removed is ignored instead of
        // throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const char* name, PackChoice choice) {
        MemorySink out;
        PackedMember m = pack_member(text, choice);
        MemberHeader h{};
        std::strcpy(h.name, "TOPIC.TXT");
        // The checksum and length describe the plain text, not the packed bytes in m.
        h.crc = crc16(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        h.unpacked_length = static_cast<std::uint32_t>(text.size());
        write_member(out, h, m, false);
        write_library_end(out);
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before anything reads it.
        std::ofstream(dir / name, std::ios::binary) << out.bytes;
    }
};

// Built on the first call and kept until exit. The benchmarks call it before their loops, so
// packing is not timed.
Libraries& libraries() {
    static Libraries l;
    return l;
}

// Turns TempFile's zero for success into the sink's true. It doesn't own the file, which must be
// set before the first write.
struct TempFileSink : ByteSink {
    dos::TempFile* file;
    bool write(const unsigned char* data, std::size_t size) override {
        return file->write(data, size) == 0;
    }
};

void unpack_from_file(benchmark::State& state, const char* library) {
    Libraries& l = libraries();
    std::string path = (l.dir / library).string();
    std::string out = (l.dir / "TMPAA.AAA").string();
    for (auto _ : state) {
        dos::DosFile file = dos::dos_open(path.c_str(), dos::OpenMode::read, dos::Translation::raw);
        DosFileSource source(file);
        ByteReader reader(source);
        LibraryScan scan;
        scan.reader = &reader;
        begin_library(scan);
        MemberHeader h;
        ScanNotes notes;
        // The header must be read before unpacking: unpack_member carries on from the same reader
        // and takes the method from scan.
        read_member_header(scan, &h, &notes);
        dos::TempFile temp;
        temp.create(out);
        TempFileSink sink;
        sink.file = &temp;
        UnpackResult r = unpack_member(reader, sink, h, scan.member_method, "");
        // The length is checked too, so output of the wrong size fails even with an ok status.
        if (r.status != UnpackStatus::ok || r.length != l.text.size())
            state.SkipWithError("unpacking failed");
        temp.remove();
    }
    // Counts unpacked bytes, so rates compare across packing methods and tools.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * l.text.size()));
}

void run_tool(benchmark::State& state, const std::string& program,
              const std::vector<std::string>& argv) {
    if (program.empty() || !fs::exists(program)) {
        state.SkipWithError("tool not found");
        return;
    }
    for (auto _ : state) {
        dos::CommandResult r = dos::run_command(program, argv, -1, 60000);
        if (r.exit_status != 0)
            state.SkipWithError("the tool failed");
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * libraries().text.size()));
}

void BM_ViewerUnpack_Crunched(benchmark::State& state) {
    unpack_from_file(state, "crunched.arc");
}
void BM_ViewerUnpack_Squeezed(benchmark::State& state) {
    unpack_from_file(state, "squeezed.arc");
}

void BM_NomarchPrint(benchmark::State& state, const char* library) {
    std::string path = (libraries().dir / library).string();
    run_tool(state, dos::find_program("nomarch"), {"nomarch", "-p", path});
}

void BM_HelplibExtract(benchmark::State& state, const char* library) {
    // Found relative to the benchmark's own folder; if it isn't there, run_tool reports an error
    // instead of timing anything.
    std::string helplib = dos::program_directory() + "/../src/apps/helplib";
    std::string path = (libraries().dir / library).string();
    fs::path out = libraries().dir / "out";
    fs::create_directories(out);
    run_tool(state, helplib, {"helplib", "extract", path, "-d", out.string()});
}

// Wall time is used because the tools work in child processes, whose CPU time the benchmark's own
// CPU clock leaves out.
BENCHMARK(BM_ViewerUnpack_Crunched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewerUnpack_Squeezed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NomarchPrint, Crunched, "crunched.arc")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_NomarchPrint, Squeezed, "squeezed.arc")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HelplibExtract, Crunched, "crunched.arc")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HelplibExtract, Squeezed, "squeezed.arc")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
