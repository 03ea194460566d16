#pragma once
// Metadata a reader collects from a file. The WAV reader keeps broadcast
// "bext" and "cart" chunks; each tag names its kind and sums up its content.
#include <array>
#include <cstdint>
#include <string>

class TAudioFileTag {
public:
  virtual ~TAudioFileTag() = default;
  // Fixed display name of the tag kind.
  virtual std::string TagName() const = 0;
  // One line built from the tag's contents.
  virtual std::string TagSummary() const = 0;
};

// A tag read from a chunk; remembers where in the stream its content starts.
class TChunkTag : public TAudioFileTag {
public:
  explicit TChunkTag(int32_t Position) : FPosition(Position) {}
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t Value) {
    if (Value != FPosition) FPosition = Value;
  }

private:
  int32_t FPosition;
};

// Keeps the first N bytes of a chunk (zero-filled when the chunk is shorter).
template <size_t N>
class TFixedChunkTag : public TChunkTag {
public:
  using TChunkTag::TChunkTag;
  static constexpr size_t Capacity = N;
  std::array<uint8_t, N>& Data() { return FData; }
  const std::array<uint8_t, N>& Data() const { return FData; }

protected:
  std::array<uint8_t, N> FData{};
};

// The Broadcast Wave Format chunk (EBU Tech 3285).
class TBextChunkTag : public TFixedChunkTag<352> {
public:
  using TFixedChunkTag::TFixedChunkTag;
  std::string TagName() const override { return "Bext Chunk"; }
  std::string TagSummary() const override;
};

// The AES46 cart chunk.
class TCartChunkTag : public TFixedChunkTag<684> {
public:
  using TFixedChunkTag::TFixedChunkTag;
  std::string TagName() const override { return "Cart Chunk"; }
  std::string TagSummary() const override;
};
