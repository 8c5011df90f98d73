// The fuzz targets' smoke run for the test suite, without libFuzzer: every seed file, then
// mutations of them (bytes flipped, cut, repeated, spliced) from a fixed seed, each handed
// to LLVMFuzzerTestOneInput as the fuzzer would. A fault aborts as in a real run.
//   fuzz_smoke ROUNDS SEED_FILE...
#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void run(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const long rounds = std::atol(argv[1]);
    std::vector<QByteArray> seeds;
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz_smoke: cannot read %s\n", argv[i]);
            return 2;
        }
        seeds.push_back(file.readAll());
        run(seeds.back());
    }
    std::mt19937 random(20261218);
    for (long round = 0; round < rounds; ++round) {
        QByteArray input = seeds[random() % seeds.size()];
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const int at = input.isEmpty() ? 0 : int(random() % uint32_t(input.size()));
            switch (random() % 5) {
            case 0:
                if (!input.isEmpty())
                    input[at] = char(input[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                input.truncate(at);
                break;
            case 2:
                if (!input.isEmpty())
                    input[at] = char(random());
                break;
            case 3:
                input.insert(at, input.mid(at, int(random() % 16)));
                break;
            default: {
                const QByteArray &other = seeds[random() % seeds.size()];
                input = input.left(at) + other.mid(other.isEmpty() ? 0 : int(random() % uint32_t(other.size())));
            }
            }
        }
        run(input);
    }
    std::printf("fuzz_smoke: %zu seeds and %ld mutations read without a fault\n", seeds.size(), rounds);
    return 0;
}
