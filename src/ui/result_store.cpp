#include "ui/result_store.h"

namespace vireo {

ResultStore::ResultStore() { entries_.reserve(kCapacity); }

const ResultRow* ResultStore::Append(const ResultRow& row) {
  if (Full()) return nullptr;
  entries_.push_back(row);
  return &entries_.back();
}

}  // namespace vireo
