#pragma once
// What the C translation unit of the tests reports about the interface header built as C.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TLwPluginLayout {
  size_t EntrySize, NameOffset, AuthorOffset, DescriptionOffset, KindOffset;
  size_t InfoSize, CountOffset, EntriesOffset;
  size_t TableSize, FirstSlotOffset, AllocatorOffset, LastSlotOffset;
} TLwPluginLayout;

void LwCPluginLayout(TLwPluginLayout* out);
int LwCSetFixedString(char* field, size_t width, const char* text);
size_t LwCFixedLength(const char* field, size_t width);

#ifdef __cplusplus
}
#endif
