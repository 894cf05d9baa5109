#include "ui/result_store.h"

namespace vireo {

ResultStore::ResultStore() : entries_(std::make_unique<ResultRow[]>(kCapacity)) {}

const ResultRow* ResultStore::Append(const ResultRow& row) {
  if (Full()) return nullptr;
  entries_[count_] = row;
  return &entries_[count_++];
}

}  // namespace vireo
