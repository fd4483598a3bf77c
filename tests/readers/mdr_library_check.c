/* Reads a Microdrive cartridge image with libspectrum (Fuse's own library)
   and prints what it holds: whether every sector's checksums are right as
   libspectrum computes them, then each file's records joined, in hex.

   Usage: mdr-library-check FILE.mdr
   Exit status 0 when the image is read and every checksum is right. */
#include <libspectrum.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SECTOR LIBSPECTRUM_MICRODRIVE_BLOCK_LEN

struct file {
  char name[11];
  int records;
  unsigned char *bytes[256];
  unsigned lengths[256];
};

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.mdr\n", argv[0]);
    return 2;
  }
  FILE *in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 2;
  }
  static unsigned char image[LIBSPECTRUM_MICRODRIVE_CARTRIDGE_LENGTH + 2];
  size_t length = fread(image, 1, sizeof image, in);
  fclose(in);
  if (libspectrum_init() != LIBSPECTRUM_ERROR_NONE) return 2;
  libspectrum_microdrive *cartridge = libspectrum_microdrive_alloc();
  if (libspectrum_microdrive_mdr_read(cartridge, image, length) != LIBSPECTRUM_ERROR_NONE) {
    fprintf(stderr, "libspectrum cannot read %s\n", argv[1]);
    return 1;
  }
  int sectors = libspectrum_microdrive_cartridge_len(cartridge);
  int bad = 0;
  for (int i = 0; i < sectors; ++i) {
    /* 0: right; 1 the header's, 2 the record descriptor's, 3 the data's
       checksum is wrong. */
    int fault = libspectrum_microdrive_checksum(cartridge, (libspectrum_byte)i);
    if (fault) {
      printf("sector %d: checksum fault %d\n", i + 1, fault);
      bad = 1;
    }
  }
  char name[11] = {0};
  for (int k = 0; k < 10; ++k) name[k] = (char)libspectrum_microdrive_data(cartridge, 4 + k);
  printf("cartridge \"%s\": %d sectors, %s, %s\n", name, sectors,
         bad ? "checksum faults" : "every checksum right",
         libspectrum_microdrive_write_protect(cartridge) ? "write-protected"
                                                          : "not write-protected");
  static struct file files[LIBSPECTRUM_MICRODRIVE_BLOCK_MAX];
  int count = 0;
  for (int i = 0; i < sectors; ++i) {
    size_t at = (size_t)i * SECTOR;
    unsigned flag = libspectrum_microdrive_data(cartridge, at + 15);
    unsigned number = libspectrum_microdrive_data(cartridge, at + 16);
    unsigned used = libspectrum_microdrive_data(cartridge, at + 17) |
                    libspectrum_microdrive_data(cartridge, at + 18) << 8;
    if (!(flag & 2) && used < 512) continue; /* free */
    char record[11] = {0};
    for (int k = 0; k < 10; ++k) record[k] = (char)libspectrum_microdrive_data(cartridge, at + 19 + k);
    int f = 0;
    while (f < count && strcmp(files[f].name, record) != 0) ++f;
    if (f == count) {
      memcpy(files[count++].name, record, sizeof record);
    }
    if (number > 255 || used > 512) return 1;
    files[f].bytes[number] = malloc(used ? used : 1);
    for (unsigned k = 0; k < used; ++k) {
      files[f].bytes[number][k] = libspectrum_microdrive_data(cartridge, at + 30 + k);
    }
    files[f].lengths[number] = used;
    if ((int)number + 1 > files[f].records) files[f].records = (int)number + 1;
  }
  for (int f = 0; f < count; ++f) {
    printf("file \"%s\": %d records:", files[f].name, files[f].records);
    for (int r = 0; r < files[f].records; ++r) {
      if (!files[f].bytes[r]) {
        printf(" (record %d missing)", r);
        bad = 1;
        continue;
      }
      for (unsigned k = 0; k < files[f].lengths[r]; ++k) printf(" %02X", files[f].bytes[r][k]);
      free(files[f].bytes[r]);
    }
    printf("\n");
  }
  libspectrum_microdrive_free(cartridge);
  return bad;
}
