/* The interface as a C compiler sees it: the header must compile as C, give the same layout as in
   C++, and its helpers must behave the same when built as C. */
#include "plugin-api/PluginInterface.h"

#include "CLayout.h"

void LwCPluginLayout(TLwPluginLayout* out) {
  out->EntrySize = sizeof(TPluginEntryInfo);
  out->NameOffset = offsetof(TPluginEntryInfo, Name);
  out->AuthorOffset = offsetof(TPluginEntryInfo, Author);
  out->DescriptionOffset = offsetof(TPluginEntryInfo, Description);
  out->KindOffset = offsetof(TPluginEntryInfo, Kind);
  out->InfoSize = sizeof(TPluginDLLInfo);
  out->CountOffset = offsetof(TPluginDLLInfo, Count);
  out->EntriesOffset = offsetof(TPluginDLLInfo, Entries);
  out->TableSize = sizeof(TPluginHostTable);
  out->FirstSlotOffset = offsetof(TPluginHostTable, GetHeightMapWidth);
  out->AllocatorOffset = offsetof(TPluginHostTable, HostMalloc);
  out->LastSlotOffset = offsetof(TPluginHostTable, GetUserKeyValue);
}

int LwCSetFixedString(char* field, size_t width, const char* text) {
  return LwPluginSetFixedString(field, width, text);
}

size_t LwCFixedLength(const char* field, size_t width) { return LwPluginFixedLength(field, width); }
