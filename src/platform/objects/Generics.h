#pragma once
// Generic containers of the class-library stand-in: the list TList<T>, the owning object list
// TObjectList<T>, the dictionary TDictionary<K, V> and the object dictionary
// TObjectDictionary<K, V>. They live in namespace nephora::generics, as the platform keeps them
// in a unit of their own; nephora::TList stays the untyped pointer list
// (platform/objects/Classes.h).
//
// ClassName() reads as the platform spells a generic instance, with dotted element names:
// "TList<System.string>", "TObjectList<Unit1.TSampleShape>",
// "TDictionary<System.string,System.TObject>". An element class gives its registered name
// with its unit ("Unit1.TSampleShape" when registered so), or "System.TObject" when it is not
// registered. Container classes that persistence or streaming meets are registered with
// RegisterGenericClass (platform/objects/GenericsRtti.h), which also records what they hold.
//
// Not thread-safe: one thread at a time per container.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"

namespace nephora::generics {

/// Why a container tells its Notify about an item: added, taken out without being freed
/// (Extract), or removed (Delete, Remove, Clear, replaced, or the container freed).
enum TCollectionNotification { cnAdded, cnExtracted, cnRemoved };

/// Who an object dictionary frees: its keys, its values.
enum TDictionaryOwnership { doOwnsKeys, doOwnsValues };
using TDictionaryOwnerships = TSet<TDictionaryOwnership>;

/// Walking and filling a generic list of objects without knowing its element class (the
/// persistence layer does so). Every TList<C*> and TObjectList<C> offers it.
class IObjectListAccess {
 public:
  virtual ~IObjectListAccess() = default;
  virtual int ObjectCount() const = 0;
  virtual TObject* ObjectAt(int Index) const = 0;
  virtual void ClearObjects() = 0;
  /// Appends AObject when it is an instance of the element class and takes it out of the
  /// pointer: an owning list frees it with itself, any other list leaves it to whoever owns
  /// the list's content. False, with AObject untouched, when it does not fit.
  virtual bool AddObject(std::unique_ptr<TObject>& AObject) = 0;
};

/// The same for a dictionary of string keys and object values.
class IObjectDictionaryAccess {
 public:
  virtual ~IObjectDictionaryAccess() = default;
  virtual int ObjectCount() const = 0;
  /// The keys and values in enumeration order.
  virtual std::vector<std::pair<std::string, TObject*>> ObjectEntries() const = 0;
  virtual void ClearObjects() = 0;
  /// Adds AObject under AKey when it is an instance of the value class, as AddObject of a
  /// list does; EListError "Duplicates not allowed" (AObject untouched) when the key exists.
  virtual bool AddObject(const std::string& AKey, std::unique_ptr<TObject>& AObject) = 0;
};

namespace internal {

template <class T>
constexpr bool IsObjectPtr = std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>> &&
                             std::is_base_of_v<TObject, std::remove_pointer_t<T>>;

template <class T>
constexpr bool IsDynArray = false;
template <class E>
constexpr bool IsDynArray<std::vector<E>> = true;

/// "Unit.TName" of the registered class of Type; "System.TObject" for TObject itself and for
/// a class that is not registered.
std::string ObjectTypeName(const std::type_info& Type);
/// "System.ShortInt" ... "System.UInt64" for an integer of that size and signedness.
std::string IntegerTypeName(std::size_t Size, bool Signed);
[[noreturn]] void RaiseDuplicateKey();
[[noreturn]] void RaiseKeyNotFound();

template <class L, class T, bool = IsObjectPtr<T>>
class TListAccess : public TObject {};

template <class L, class T>
class TListAccess<L, T, true> : public TObject, public IObjectListAccess {
 public:
  int ObjectCount() const override { return Self().Count(); }
  TObject* ObjectAt(int Index) const override { return Self().Items(Index); }
  void ClearObjects() override { Self().Clear(); }
  bool AddObject(std::unique_ptr<TObject>& AObject) override {
    T item = dynamic_cast<T>(AObject.get());
    if (item == nullptr) return false;
    Self().Add(item);
    AObject.release();
    return true;
  }

 private:
  const L& Self() const { return static_cast<const L&>(*this); }
  L& Self() { return static_cast<L&>(*this); }
};

template <class D, class K, class V, bool = std::is_same_v<K, std::string>&& IsObjectPtr<V>>
class TDictionaryAccess : public TObject {};

template <class D, class K, class V>
class TDictionaryAccess<D, K, V, true> : public TObject, public IObjectDictionaryAccess {
 public:
  int ObjectCount() const override { return Self().Count(); }
  std::vector<std::pair<std::string, TObject*>> ObjectEntries() const override {
    std::vector<std::pair<std::string, TObject*>> out;
    out.reserve(static_cast<std::size_t>(Self().Count()));
    for (const auto& p : Self()) out.emplace_back(p.Key, p.Value);
    return out;
  }
  void ClearObjects() override { Self().Clear(); }
  bool AddObject(const std::string& AKey, std::unique_ptr<TObject>& AObject) override {
    V value = dynamic_cast<V>(AObject.get());
    if (value == nullptr) return false;
    Self().Add(AKey, value);
    AObject.release();
    return true;
  }

 private:
  const D& Self() const { return static_cast<const D&>(*this); }
  D& Self() { return static_cast<D&>(*this); }
};

}  // namespace internal

/// The dotted name a generic class gives its element type T.
template <class T>
std::string GenericTypeName() {
  if constexpr (std::is_same_v<T, std::string>)
    return "System.string";
  else if constexpr (std::is_same_v<T, bool>)
    return "System.Boolean";
  else if constexpr (std::is_same_v<T, char>)
    return "System.Char";
  else if constexpr (std::is_integral_v<T>)
    return internal::IntegerTypeName(sizeof(T), std::is_signed_v<T>);
  else if constexpr (std::is_same_v<T, float>)
    return "System.Single";
  else if constexpr (std::is_same_v<T, double>)
    return "System.Double";
  else if constexpr (internal::IsObjectPtr<T>)
    return internal::ObjectTypeName(typeid(std::remove_pointer_t<T>));
  else if constexpr (internal::IsDynArray<T>)
    return "TArray<" + GenericTypeName<typename T::value_type>() + ">";
  else
    static_assert(internal::IsObjectPtr<T>, "no generic type name for this element type");
}

/// An ordered list of values of type T. Indexes out of range raise EListError
/// "List index out of bounds (<Index>)". A list of object pointers (TList<TShape*>) does not
/// own them; TObjectList does.
template <class T>
class TList : public internal::TListAccess<TList<T>, T> {
 public:
  using value_type = T;

  TList() = default;
  ~TList() override = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  static std::string GenericClassName() { return "TList<" + GenericTypeName<T>() + ">"; }
  std::string ClassName() const override { return GenericClassName(); }

  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  T Items(int Index) const {
    Check(Index);
    return FItems[static_cast<std::size_t>(Index)];
  }
  /// Replaces the item at Index; the old one is removed (freed by an owning list) unless it
  /// is Value itself.
  void SetItems(int Index, const T& Value) {
    Check(Index);
    T old = FItems[static_cast<std::size_t>(Index)];
    if (old == Value) return;
    FItems[static_cast<std::size_t>(Index)] = Value;
    Notify(old, cnRemoved);
    Notify(Value, cnAdded);
  }
  T First() const { return Items(0); }
  T Last() const { return Items(Count() - 1); }

  /// Appends Value and gives its index.
  int Add(const T& Value) {
    FItems.push_back(Value);
    Notify(Value, cnAdded);
    return Count() - 1;
  }
  /// Inserts Value at Index (0 to Count).
  void Insert(int Index, const T& Value) {
    if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
    FItems.insert(FItems.begin() + Index, Value);
    Notify(Value, cnAdded);
  }
  void Delete(int Index) {
    Check(Index);
    T old = FItems[static_cast<std::size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    Notify(old, cnRemoved);
  }
  /// Removes the first item equal to Value; gives its former index, -1 when there is none.
  int Remove(const T& Value) {
    const int i = IndexOf(Value);
    if (i >= 0) Delete(i);
    return i;
  }
  /// Takes the first item equal to Value out of the list without freeing it and gives it; a
  /// default value when there is none.
  T Extract(const T& Value) {
    const int i = IndexOf(Value);
    if (i < 0) return T();
    T item = FItems[static_cast<std::size_t>(i)];
    FItems.erase(FItems.begin() + i);
    Notify(item, cnExtracted);
    return item;
  }
  int IndexOf(const T& Value) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Value) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T& Value) const { return IndexOf(Value) >= 0; }
  void Clear() {
    std::vector<T> old;
    old.swap(FItems);
    for (const T& item : old) Notify(item, cnRemoved);
  }

  using const_iterator = typename std::vector<T>::const_iterator;
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }

 protected:
  /// Hears of every item added, extracted or removed; the base does nothing.
  virtual void Notify(const T& /*Item*/, TCollectionNotification /*Action*/) {}

 private:
  [[noreturn]] static void RaiseListIndexError(int Index) {
    nephora::internal::RaiseListIndexError(Index);
  }
  void Check(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  }
  std::vector<T> FItems;
};

/// A list of objects of class T that frees them, unless OwnsObjects is cleared: when they
/// are deleted, removed, replaced or cleared, and when the list is freed. Extract hands an
/// object back without freeing it.
template <class T>
class TObjectList : public TList<T*> {
  static_assert(std::is_base_of_v<TObject, T>, "an object list holds TObject descendants");

 public:
  explicit TObjectList(bool AOwnsObjects = true) : OwnsObjects(AOwnsObjects) {}
  ~TObjectList() override { this->Clear(); }

  static std::string GenericClassName() { return "TObjectList<" + GenericTypeName<T*>() + ">"; }
  std::string ClassName() const override { return GenericClassName(); }

  bool OwnsObjects;

 protected:
  void Notify(T* const& Item, TCollectionNotification Action) override {
    if (OwnsObjects && Action == cnRemoved) delete Item;
  }
};

/// A dictionary of values of type V under unique keys of type K. It enumerates its pairs in
/// the order they were added (a value replaced with AddOrSetValue keeps its place). Adding a
/// key that is present raises EListError "Duplicates not allowed"; reading a missing one
/// "Item not found".
template <class K, class V>
class TDictionary : public internal::TDictionaryAccess<TDictionary<K, V>, K, V> {
 public:
  struct TPair {
    K Key;
    V Value;
  };

  TDictionary() = default;
  ~TDictionary() override = default;
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  static std::string GenericClassName() {
    return "TDictionary<" + GenericTypeName<K>() + "," + GenericTypeName<V>() + ">";
  }
  std::string ClassName() const override { return GenericClassName(); }

  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  void Add(const K& Key, const V& Value) {
    if (FIndex.count(Key) != 0) internal::RaiseDuplicateKey();
    Append(Key, Value);
  }
  /// Adds the pair, or replaces the value of a key that is present.
  void AddOrSetValue(const K& Key, const V& Value) {
    auto it = FIndex.find(Key);
    if (it == FIndex.end()) {
      Append(Key, Value);
      return;
    }
    V old = FItems[it->second].Value;
    if (old == Value) return;
    FItems[it->second].Value = Value;
    ValueNotify(old, cnRemoved);
    ValueNotify(Value, cnAdded);
  }
  /// Removes the pair of Key; nothing when there is none.
  void Remove(const K& Key) {
    auto it = FIndex.find(Key);
    if (it == FIndex.end()) return;
    const std::size_t i = it->second;
    TPair old = FItems[i];
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    FIndex.erase(it);
    for (auto& [key, index] : FIndex)
      if (index > i) --index;
    KeyNotify(old.Key, cnRemoved);
    ValueNotify(old.Value, cnRemoved);
  }
  void Clear() {
    std::vector<TPair> old;
    old.swap(FItems);
    FIndex.clear();
    for (const TPair& p : old) {
      KeyNotify(p.Key, cnRemoved);
      ValueNotify(p.Value, cnRemoved);
    }
  }
  bool ContainsKey(const K& Key) const { return FIndex.count(Key) != 0; }
  bool TryGetValue(const K& Key, V& Value) const {
    auto it = FIndex.find(Key);
    if (it == FIndex.end()) return false;
    Value = FItems[it->second].Value;
    return true;
  }
  V Items(const K& Key) const {
    auto it = FIndex.find(Key);
    if (it == FIndex.end()) internal::RaiseKeyNotFound();
    return FItems[it->second].Value;
  }

  using const_iterator = typename std::vector<TPair>::const_iterator;
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }

 protected:
  virtual void KeyNotify(const K& /*Key*/, TCollectionNotification /*Action*/) {}
  virtual void ValueNotify(const V& /*Value*/, TCollectionNotification /*Action*/) {}

 private:
  void Append(const K& Key, const V& Value) {
    FItems.push_back(TPair{Key, Value});
    try {
      FIndex.emplace(Key, FItems.size() - 1);
    } catch (...) {
      FItems.pop_back();
      throw;
    }
    KeyNotify(Key, cnAdded);
    ValueNotify(Value, cnAdded);
  }

  std::vector<TPair> FItems;
  std::map<K, std::size_t> FIndex;
};

/// A dictionary whose values are objects of class V. Unlike the platform's, it frees its
/// values by default (Ownerships {doOwnsValues}), as TObjectList frees its objects; keys are
/// freed with doOwnsKeys when they are objects themselves.
template <class K, class V>
class TObjectDictionary : public TDictionary<K, V*> {
  static_assert(std::is_base_of_v<TObject, V>, "an object dictionary holds TObject descendants");

 public:
  explicit TObjectDictionary(TDictionaryOwnerships AOwnerships = {doOwnsValues})
      : FOwnerships(AOwnerships) {}
  ~TObjectDictionary() override { this->Clear(); }

  static std::string GenericClassName() {
    return "TObjectDictionary<" + GenericTypeName<K>() + "," + GenericTypeName<V*>() + ">";
  }
  std::string ClassName() const override { return GenericClassName(); }

  TDictionaryOwnerships Ownerships() const noexcept { return FOwnerships; }

 protected:
  void KeyNotify(const K& Key, TCollectionNotification Action) override {
    if constexpr (internal::IsObjectPtr<K>)
      if (FOwnerships.Contains(doOwnsKeys) && Action == cnRemoved) delete Key;
    (void)Key;
    (void)Action;
  }
  void ValueNotify(V* const& Value, TCollectionNotification Action) override {
    if (FOwnerships.Contains(doOwnsValues) && Action == cnRemoved) delete Value;
  }

 private:
  TDictionaryOwnerships FOwnerships;
};

}  // namespace nephora::generics
