// Indexed PNG pictures, read and written with their palette indices as they are.

#include "tools/assetmaker/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orv::assets {

namespace {

// libpng reports errors by longjmp; the routines that call it hold only
// plain data, so that nothing needs destroying when it jumps.
struct ErrorBuffer {
  // Stays empty until libpng reports an error. ReadRaw and WriteRaw may return a pointer into it,
  // so the buffer must outlive the use of their result.
  char text[256] = "";
};

// Keeps the message, cut to 255 characters if need be, and jumps to the setjmp branch of the
// routine at work. An error handler must not return to libpng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorBuffer*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Carries the result out of ReadRaw in plain data. After a successful read of a palette picture
// `pixels` belongs to the caller, who must free it.
struct RawRead {
  png_uint_32 width = 0, height = 0;
  int colour_type = 0;
  png_color palette[256] = {};
  int palette_size = 0;
  uint8_t* pixels = nullptr;  // malloc'ed, width x height bytes
};

// Returns null for success, else a message. Null also comes back for a picture without a palette
// colour type, with `pixels` still null, so the caller must look at `colour_type` before using the
// pixels.
const char* ReadRaw(FILE* file, RawRead& out, ErrorBuffer& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  png_bytep* rows = nullptr;
  // setjmp gives 0 on the direct call; a later libpng error arrives here a second time with a
  // nonzero value, and the branch cleans up and reports.
  if (!info || setjmp(png_jmpbuf(png))) {
    std::free(rows);
    std::free(out.pixels);
    out.pixels = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return error.text[0] ? error.text : "not a readable PNG file";
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colour_type = png_get_color_type(png, info);
  if (out.colour_type != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;  // the caller explains
  }
  // Together with one byte a pixel, the limit of 4096 a side keeps the pixel buffer to 16 MiB at
  // most.
  if (out.width == 0 || out.height == 0 || out.width > 4096 || out.height > 4096) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(error.text, sizeof error.text, "picture size %ux%u is out of range",
                  unsigned(out.width), unsigned(out.height));
    return error.text;
  }
  png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
  png_set_interlace_handling(png);
  // Applies the unpacking and interlace settings, so both must be made before it. From here on a
  // row is `width` bytes, which the row pointers below rely on.
  png_read_update_info(png, info);
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &out.palette_size);
  if (out.palette_size > 256) out.palette_size = 256;
  // The palette pointer leads into libpng's own data, which goes away with the read struct; hence
  // the copy.
  std::memcpy(out.palette, palette, sizeof(png_color) * out.palette_size);
  out.pixels = static_cast<uint8_t*>(std::malloc(size_t(out.width) * out.height));
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * out.height));
  // png_error does not return: it goes through OnPngError to the setjmp branch, so a failed malloc
  // leaves by the same exit as a broken file.
  if (!out.pixels || !rows) png_error(png, "out of memory");
  // The rows point into one block, so libpng fills the picture in place: in a picture 10 wide, row
  // 2 starts at byte 20.
  for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.pixels + size_t(y) * out.width;
  png_read_image(png, rows);
  // Reads on to the end of the PNG, so damage after the pixel data can still be reported.
  png_read_end(png, nullptr);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return nullptr;
}

// Writes one byte a pixel at depth 8, however few indices the picture uses, so indices are stored
// unchanged. `image.pixels` must hold width x height bytes, since rows are taken from it by
// pointer.
const char* WriteRaw(FILE* file, const IndexedImage& image, const png_color* palette,
                     ErrorBuffer& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return error.text[0] ? error.text : "cannot write the PNG file";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + size_t(y) * image.width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

}  // namespace

IndexedPng ReadIndexedPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw ToolError(path + ": cannot open the file");
  RawRead raw;
  ErrorBuffer error;
  // `fault` may point into `error`, so the message is copied into the exception while `error`
  // still exists.
  if (const char* fault = ReadRaw(file.get(), raw, error)) throw ToolError(path + ": " + fault);
  if (raw.colour_type != PNG_COLOR_TYPE_PALETTE) {
    throw ToolError(path + ": not an indexed (palette) PNG; save it with the game's palette "
                           "so that every pixel keeps its palette index");
  }
  IndexedPng result;
  result.image = IndexedImage(int(raw.width), int(raw.height));
  std::memcpy(result.image.pixels.data(), raw.pixels, result.image.pixels.size());
  std::free(raw.pixels);
  // The palette keeps the file's own length, which may be under 256; CheckGamePalette depends on
  // that to find indices without an entry.
  for (int i = 0; i < raw.palette_size; ++i) {
    result.palette.push_back({raw.palette[i].red, raw.palette[i].green, raw.palette[i].blue});
  }
  return result;
}

void WriteIndexedPng(const std::string& path, const IndexedImage& image) {
  WriteIndexedPng(path, image, GamePalette());
}

void WriteIndexedPng(const std::string& path, const IndexedImage& image,
                     const std::array<Rgb8, 256>& colours) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb8 c = colours[i];
    palette[i] = {c.r, c.g, c.b};
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw ToolError(path + ": cannot create the file");
  ErrorBuffer error;
  if (const char* fault = WriteRaw(file.get(), image, palette, error)) {
    throw ToolError(path + ": " + fault);
  }
  // Buffered bytes may reach the disk only now. Without the flush a full disk could go unnoticed,
  // because FileCloser ignores the result of fclose.
  if (std::fflush(file.get()) != 0) throw ToolError(path + ": write failed");
}

void CheckGamePalette(const IndexedPng& png, const std::string& path) {
  bool used[256] = {};
  for (uint8_t p : png.image.pixels) used[p] = true;
  for (int i = 0; i < 256; ++i) {
    // Entries that no pixel uses may differ from the game's or be missing altogether.
    if (!used[i]) continue;
    if (i >= int(png.palette.size())) {
      throw ToolError(path + ": pixel index " + std::to_string(i) + " lies beyond the PNG's palette");
    }
    const Rgb8 want = GamePalette()[i], have = png.palette[i];
    // Each channel may differ by up to 4, so 100 against 104 passes and 100 against 105 is
    // refused.
    auto off = [](int a, int b) { return std::abs(a - b) > 4; };
    if (off(want.r, have.r) || off(want.g, have.g) || off(want.b, have.b)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    ": palette entry %d is (%d, %d, %d) in the PNG but (%d, %d, %d) in the game; "
                    "the picture was saved with another palette",
                    i, have.r, have.g, have.b, want.r, want.g, want.b);
      throw ToolError(path + text);
    }
  }
}

}  // namespace orv::assets
