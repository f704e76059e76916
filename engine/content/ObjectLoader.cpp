/*
 * Turns parsed JSON into objects and components, for templates and for scenes. Building runs in
 * two phases: the first creates the object tree and reads plain values, queuing each reference to
 * an object, transform or component as a path; the second finds the targets, writes them into the
 * waiting fields, checks the components and tells them they are loaded. Templates and single
 * components go through both phases in one call. Scene objects stop after the first until
 * CheckLoaded or ActivateLoaded is called, so they can refer to objects defined later. Faults are
 * thrown as ContentError with the file and the place.
 */
#include "engine/content/ObjectLoader.h"

#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"
#include "engine/core/QuoteText.h"
#include "engine/core/Scene.h"

namespace engine {

using nlohmann::json;

namespace {

std::string Join(const std::string& place, std::string_view key) { return ContentPlace(place, key); }
// Places grow one step per level: joining "/objects", 2 and "name" gives "/objects/2/name".
std::string Join(const std::string& place, size_t i) { return ContentPlace(place, i); }

// Reads the authored values of one component from its JSON object and
// queues its references for resolution once every object exists.
class JsonFieldReader final : public FieldVisitor {
 public:
  using Queue = std::function<void(std::string place, std::string path, Object* refRoot,
                                   std::function<std::string(Object*)> apply)>;
  // The definition and the template library are held by reference, so both must outlive the
  // reader. It lives only for one ReadFields call; what must last longer goes into the queue.
  JsonFieldReader(const json& def, std::string file, std::string place, Object* refRoot,
                  const TemplateLibrary& templates, Queue queue)
      : _def(def),
        _file(std::move(file)),
        _place(std::move(place)),
        _refRoot(refRoot),
        _templates(templates),
        _queue(std::move(queue)) {}

  void Field(const char* name, bool& v) override {
    // A key that is absent leaves the field as the component set it, here and in the other
    // overloads, so defaults live in the component and not in the loader.
    if (const json* j = Take(name)) {
      if (!j->is_boolean()) Fail(name, std::string("expected true or false, found ") + ContentKind(*j));
      v = j->get<bool>();
    }
  }
  void Field(const char* name, int& v) override {
    // A value such as 3.0 is refused here, because nlohmann stores it as a floating-point number
    // and ContentInt takes whole-number types only.
    if (const json* j = Take(name)) v = ReadInt(*j, Join(_place, name));
  }
  void Field(const char* name, float& v) override {
    if (const json* j = Take(name)) v = ReadFloat(*j, Join(_place, name));
  }
  void Field(const char* name, std::string& v) override {
    if (const json* j = Take(name)) {
      if (!j->is_string()) Fail(name, std::string("expected a string, found ") + ContentKind(*j));
      v = j->get<std::string>();
    }
  }
  void Field(const char* name, Vector3& v) override {
    if (const json* j = Take(name)) v = ReadVector(*j, Join(_place, name));
  }
  void Field(const char* name, Color& v) override {
    if (const json* j = Take(name)) v = ReadColor(*j, Join(_place, name));
  }
  void Field(const char* name, std::vector<float>& v) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      // An authored list replaces the default one instead of adding to it, so [] empties the list,
      // while leaving the key out keeps the default.
      v.clear();
      for (size_t i = 0; i < j->size(); ++i) v.push_back(ReadFloat((*j)[i], Join(Join(_place, name), i)));
    }
  }
  void Field(const char* name, std::vector<int>& v) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      v.clear();
      for (size_t i = 0; i < j->size(); ++i) v.push_back(ReadInt((*j)[i], Join(Join(_place, name), i)));
    }
  }
  void Field(const char* name, std::vector<Color>& v) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      v.clear();
      for (size_t i = 0; i < j->size(); ++i) v.push_back(ReadColor((*j)[i], Join(Join(_place, name), i)));
    }
  }
  void Field(const char* name, std::vector<std::string>& v) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      v.clear();
      for (size_t i = 0; i < j->size(); ++i) {
        if (!(*j)[i].is_string()) {
          throw ContentError(_file, Join(Join(_place, name), i),
                             std::string("expected a string, found ") + ContentKind((*j)[i]));
        }
        v.push_back((*j)[i].get<std::string>());
      }
    }
  }
  void ObjectRef(const char* name, Object*& v) override {
    if (const json* j = Take(name)) {
      // The field's address is kept until ResolvePending runs, so the component must stay alive
      // and in place until then. The target itself may not have been built yet.
      Object** slot = &v;
      QueuePath(*j, Join(_place, name), [slot](Object* o) { *slot = o; return std::string(); });
    }
  }
  void ObjectRefList(const char* name, std::vector<Object*>& v) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      // All slots are made before anything is queued. Each queued function writes by index, and a
      // null entry queues nothing: ["a", null, "b"] ends with three slots, the middle one still
      // nullptr.
      v.assign(j->size(), nullptr);
      for (size_t i = 0; i < j->size(); ++i) {
        std::vector<Object*>* list = &v;
        QueuePath((*j)[i], Join(Join(_place, name), i), [list, i](Object* o) {
          (*list)[i] = o;
          return std::string();
        });
      }
    }
  }
  void TransformRef(const char* name, Transform*& v) override {
    if (const json* j = Take(name)) {
      Transform** slot = &v;
      QueuePath(*j, Join(_place, name), [slot](Object* o) {
        *slot = &o->transform();
        return std::string();
      });
    }
  }
  void TemplateRef(const char* name, const Object*& v) override {
    // Template names are looked up at once, unlike object paths, so a template must already be in
    // the library when something refers to it.
    if (const json* j = Take(name)) v = ReadTemplate(*j, Join(_place, name));
  }
  void TemplateRefList(const char* name, std::vector<const Object*>& v) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      v.clear();
      for (size_t i = 0; i < j->size(); ++i) v.push_back(ReadTemplate((*j)[i], Join(Join(_place, name), i)));
    }
  }
  void ComponentRef(const char* name, void* slot, const RefOps& ops) override {
    if (const json* j = Take(name)) {
      // Only the address of the operations is queued, so the visiting component must pass an
      // object that outlives the visit, such as a static one.
      const RefOps* o = &ops;
      QueuePath(*j, Join(_place, name), [slot, o](Object* obj) { return SetComponent(obj, o, slot); });
    }
  }
  void ComponentRefList(const char* name, void* list, const RefListOps& ops) override {
    if (const json* j = Take(name)) {
      ExpectArray(*j, name);
      // The list's element type is unknown here, so sizing and writing go through the operations
      // the component supplied. As with object lists, the size is fixed before any index is
      // queued.
      ops.resize(list, j->size());
      for (size_t i = 0; i < j->size(); ++i) {
        const RefListOps* o = &ops;
        QueuePath((*j)[i], Join(Join(_place, name), i), [list, o, i](Object* obj) {
          for (const auto& c : obj->components()) {
            // The first component that fits wins; with two of the same type on the target, the
            // path cannot choose the second.
            if (o->accepts(c.get())) {
              o->set(list, i, c.get());
              return std::string();
            }
          }
          return "object " + QuoteForMessage(obj->name()) + " has no " + o->typeName;
        });
      }
    }
  }

  /// Every key of the definition that no field took: authored by mistake.
  void CheckAllTaken(const char* typeName) const {
    // Works only after VisitFields has run, since _taken is filled as the fields ask for their
    // keys. "type" is exempt because MakeComponent reads it, not a field.
    for (auto it = _def.begin(); it != _def.end(); ++it) {
      if (it.key() == "type" || _taken.count(it.key())) continue;
      throw ContentError(_file, Join(_place, it.key()),
                         std::string("unknown field of ") + typeName);
    }
  }

 private:
  // An empty string means success; any other text is the fault, which ResolvePending throws with
  // the file and place it stored beside the reference.
  static std::string SetComponent(Object* obj, const RefOps* o, void* slot) {
    for (const auto& c : obj->components()) {
      if (o->accepts(c.get())) {
        o->set(slot, c.get());
        return {};
      }
    }
    return "object " + QuoteForMessage(obj->name()) + " has no " + o->typeName;
  }
  const json* Take(const char* name) {
    auto it = _def.find(name);
    if (it == _def.end()) return nullptr;
    // The key counts as taken before its value is checked, so a bad value is reported as such by
    // the field and not as an unknown key.
    _taken.insert(name);
    return &*it;
  }
  [[noreturn]] void Fail(const char* name, const std::string& fault) const {
    throw ContentError(_file, Join(_place, name), fault);
  }
  // Every authored list is short; a longer one is a fault, not a reason to
  // grow without end.
  void ExpectArray(const json& j, const char* name) const {
    if (!j.is_array()) Fail(name, std::string("expected an array, found ") + ContentKind(j));
    // The size is checked before the callers fill or resize their lists, so an oversized list is
    // refused before memory is spent on it.
    if (j.size() > ObjectLoader::kMaxListEntries) {
      Fail(name, "a list of " + std::to_string(j.size()) + " entries; at most " +
                     std::to_string(ObjectLoader::kMaxListEntries) + " are allowed");
    }
  }
  int ReadInt(const json& j, const std::string& at) const { return ContentInt(j, _file, at); }
  float ReadFloat(const json& j, const std::string& at) const { return ContentFloat(j, _file, at); }
  Vector3 ReadVector(const json& j, const std::string& at) const {
    if (!j.is_array() || j.size() != 3) throw ContentError(_file, at, "expected [x, y, z]");
    return {ReadFloat(j[0], at + "/0"), ReadFloat(j[1], at + "/1"), ReadFloat(j[2], at + "/2")};
  }
  Color ReadColor(const json& j, const std::string& at) const { return ContentColor(j, _file, at, true); }
  const Object* ReadTemplate(const json& j, const std::string& at) const {
    if (!j.is_string()) throw ContentError(_file, at, "expected a template name");
    const Object* t = _templates.Find(j.get<std::string>());
    if (!t) throw ContentError(_file, at, "no template named " + QuoteForMessage(j.get<std::string>()));
    return t;
  }
  void QueuePath(const json& j, const std::string& at, std::function<std::string(Object*)> apply) {
    // Nothing is queued for null, so a single reference keeps the value it had before the visit.
    if (j.is_null()) return;  // explicitly unset
    if (!j.is_string()) throw ContentError(_file, at, "expected an object path");
    _queue(at, j.get<std::string>(), _refRoot, std::move(apply));
  }

  const json& _def;
  std::string _file, _place;
  Object* _refRoot;
  const TemplateLibrary& _templates;
  Queue _queue;
  std::set<std::string> _taken;
};

}  // namespace

ObjectLoader::ObjectLoader(Scene& scene, const ComponentRegistry& registry,
                           TemplateLibrary& templates, std::set<std::string> knownTags)
    : _scene(scene), _registry(registry), _templates(templates), _knownTags(std::move(knownTags)) {}

void ObjectLoader::ReadFields(Component& c, const json& def, const std::string& file,
                              const std::string& place, Object* refRoot) {
  if (!def.is_object()) throw ContentError(file, place, "expected an object");
  JsonFieldReader reader(def, file, place, refRoot, _templates,
                         [this, &file](std::string at, std::string path, Object* root,
                                       std::function<std::string(Object*)> apply) {
                           // The queued entry takes its own copies of the file and place, because
                           // the strings it is given here may be gone by the time a fault in it is
                           // reported.
                           _pending.push_back({file, std::move(at), std::move(path), root,
                                               std::move(apply)});
                         });
  c.VisitFields(reader);
  reader.CheckAllTaken(c.TypeName());
  // _placed is the list of components still to be checked and told they are loaded, and
  // ResolvePending empties it. _places stays filled, so PlaceOf can answer after loading too.
  _placed.push_back({&c, file, place});
  _places[&c] = place;
}

Object& ObjectLoader::BuildObject(const json& def, const std::string& file,
                                  const std::string& place, Transform* parent, bool isTemplate,
                                  Object* refRoot) {
  if (!def.is_object()) throw ContentError(file, place, "expected an object definition");
  static const std::set<std::string> kKeys{"name",  "tag",   "layer",      "active",
                                           "position", "rotation", "scale", "components",
                                           "children"};
  // Keys are checked before anything is created, so a misspelt "postion" is reported instead of
  // silently leaving the object at the origin.
  for (auto it = def.begin(); it != def.end(); ++it) {
    if (!kKeys.count(it.key())) throw ContentError(file, Join(place, it.key()), "unknown key of an object");
  }
  // The count runs across the whole recursion, not per level, and is raised before the object is
  // created: with a limit of 100, the 101st object throws. LoadTemplate and LoadSceneObjects reset
  // it.
  if (++_objectsBuilt > _objectLimit) {
    throw ContentError(file, place, "more than " + std::to_string(_objectLimit) + " objects in one " +
                                        (isTemplate ? "template" : "scene"));
  }
  auto name = def.find("name");
  if (name == def.end() || !name->is_string() || name->get<std::string>().empty()) {
    throw ContentError(file, Join(place, "name"), "every object needs a name");
  }
  Object& o = isTemplate ? _scene.CreateTemplate(name->get<std::string>(), parent)
                         : _scene.CreateObject(name->get<std::string>(), parent);
  // Set once, at the root of a template, and then passed down, so paths anywhere in the template
  // start from that root. For scene objects it stays null, which makes ResolvePath search the
  // scene.
  if (!refRoot) refRoot = isTemplate ? &o : nullptr;
  if (auto t = def.find("tag"); t != def.end()) {
    if (!t->is_string()) throw ContentError(file, Join(place, "tag"), "expected a tag name");
    if (!_knownTags.count(t->get<std::string>())) {
      throw ContentError(file, Join(place, "tag"), "unknown tag " + QuoteForMessage(t->get<std::string>()));
    }
    o.SetTag(t->get<std::string>());
  }
  // Both ends are allowed: 0 and 31 pass, while 32 and -1 are refused.
  if (auto l = def.find("layer"); l != def.end()) o.SetLayer(ContentInt(*l, file, Join(place, "layer"), 0, 31));
  if (auto a = def.find("active"); a != def.end()) {
    if (!a->is_boolean()) throw ContentError(file, Join(place, "active"), "expected true or false");
    o.SetActive(a->get<bool>());
  }
  // A missing key gives the fallback, but a present one must hold all three numbers. The fallback
  // for scale is 1, since 0 would collapse the object.
  auto vec = [&](const char* key, Vector3 fallback) {
    auto it = def.find(key);
    if (it == def.end()) return fallback;
    const std::string at = Join(place, key);
    if (!it->is_array() || it->size() != 3) throw ContentError(file, at, "expected [x, y, z]");
    return Vector3{ContentFloat((*it)[0], file, Join(at, 0)), ContentFloat((*it)[1], file, Join(at, 1)),
                   ContentFloat((*it)[2], file, Join(at, 2))};
  };
  o.transform().SetLocalPosition(vec("position", Vector3{0}));
  o.transform().SetLocalRotation(math::Euler(vec("rotation", Vector3{0})));
  o.transform().SetLocalScale(vec("scale", Vector3{1}));

  if (auto cs = def.find("components"); cs != def.end()) {
    if (!cs->is_array()) throw ContentError(file, Join(place, "components"), "expected an array");
    if (cs->size() > kMaxComponents) {
      throw ContentError(file, Join(place, "components"),
                         "more than " + std::to_string(kMaxComponents) + " components on one object");
    }
    for (size_t i = 0; i < cs->size(); ++i) {
      MakeComponent(o, (*cs)[i], file, Join(Join(place, "components"), i), refRoot);
    }
  }
  if (auto ch = def.find("children"); ch != def.end()) {
    if (!ch->is_array()) throw ContentError(file, Join(place, "children"), "expected an array");
    for (size_t i = 0; i < ch->size(); ++i) {
      // Children share the file, the reference root and the object count of their parent; only the
      // place and the parent transform change.
      BuildObject((*ch)[i], file, Join(Join(place, "children"), i), &o.transform(), isTemplate, refRoot);
    }
  }
  return o;
}

Component& ObjectLoader::MakeComponent(Object& o, const json& cdef, const std::string& file,
                                       const std::string& at, Object* refRoot) {
  auto type = cdef.is_object() ? cdef.find("type") : cdef.end();
  if (!cdef.is_object() || type == cdef.end() || !type->is_string()) {
    throw ContentError(file, at, "a component needs a \"type\"");
  }
  std::unique_ptr<Component> c = _registry.Make(type->get<std::string>());
  if (!c) {
    throw ContentError(file, Join(at, "type"), "unknown component type " + QuoteForMessage(type->get<std::string>()));
  }
  // The object owns the component from here on. It is attached before its fields are read, and the
  // queued references point into this same instance.
  Component& ref = o.AttachComponent(std::move(c));
  ReadFields(ref, cdef, file, at, refRoot);
  return ref;
}

Component& ObjectLoader::BuildComponent(Object& object, const json& def, const std::string& file,
                                        const std::string& place) {
  // A component added to a template's object resolves its paths from the top of that template, as
  // if it had been authored there, even when the object is a nested child.
  Object* root = object.isTemplate() ? &object.transform().root().object() : nullptr;
  Component& c = MakeComponent(object, def, file, place, root);
  // This settles everything queued on the loader, not just this component's references. Called
  // between LoadSceneObjects and CheckLoaded, it would resolve the scene's waiting references as
  // well.
  ResolvePending();
  return c;
}

const Object& ObjectLoader::LoadTemplate(const std::string& name, const json& def,
                                         const std::string& file, const std::string& place) {
  _objectsBuilt = 0;
  _objectLimit = kMaxTemplateObjects;
  Object& root = BuildObject(def, file, place, nullptr, true, nullptr);
  _templates.Add(name, root);
  // Nothing needs to wait for a later load: a template's paths start at its own root, and its
  // whole tree has been built by now.
  ResolvePending();
  return root;
}

void ObjectLoader::LoadSceneObjects(const json& doc, const std::string& file) {
  if (!doc.is_object()) throw ContentError(file, "", "expected an object with \"objects\"");
  auto objs = doc.find("objects");
  if (objs == doc.end() || !objs->is_array()) throw ContentError(file, "/objects", "expected an array of objects");
  _scene.BeginLoading();
  _objectsBuilt = 0;
  _objectLimit = kMaxSceneObjects;
  for (size_t i = 0; i < objs->size(); ++i) {
    // The roots are collected for ActivateLoaded, and references stay queued, so object 0 may name
    // object 5.
    _loadedRoots.push_back(&BuildObject((*objs)[i], file, Join("/objects", i), nullptr, false, nullptr));
  }
}

Object* ObjectLoader::ResolvePath(const std::string& path, Object* refRoot) const {
  // Within a template, an empty path or "." means the root itself. A scene path has no such
  // shortcut and goes to the scene as it is.
  if (refRoot) return path.empty() || path == "." ? refRoot : refRoot->Find(path);
  return _scene.Find(path);
}

void ObjectLoader::ResolvePending() {
  // A refused load leaves nothing behind for the next one on this loader.
  struct ClearOnThrow {
    ObjectLoader& l;
    bool done = false;
    ~ClearOnThrow() {
      if (!done) {
        l._pending.clear();
        l._placed.clear();
      }
    }
  } guard{*this};
  for (PendingRef& p : _pending) {
    Object* target = ResolvePath(p.path, p.refRoot);
    if (!target) throw ContentError(p.file, p.place, "no object at " + QuoteForMessage(p.path));
    const std::string fault = p.apply(target);
    if (!fault.empty()) throw ContentError(p.file, p.place, fault);
  }
  _pending.clear();
  // Checks run after every reference is set, so a component can judge its targets too. They finish
  // for all components before the first Loaded call, so none is told it is loaded while another
  // may still be refused.
  for (const Placed& pl : _placed) {
    const std::string fault = pl.component->CheckAuthored();
    if (!fault.empty()) throw ContentError(pl.file, pl.place, fault);
  }
  for (const Placed& pl : _placed) pl.component->Loaded();
  _placed.clear();
  guard.done = true;
}

std::string ObjectLoader::PlaceOf(const Component& c) const {
  auto it = _places.find(&c);
  // Empty for a component whose fields this loader did not read.
  return it == _places.end() ? std::string() : it->second;
}

// Lets a caller find faults in the scene before activating it. ActivateLoaded resolves again, but
// finds both queues empty and repeats no check or Loaded call.
void ObjectLoader::CheckLoaded() { ResolvePending(); }

void ObjectLoader::ActivateLoaded() {
  // Must come before EndLoading: a fault throws here, so roots with unresolved references are not
  // handed to the scene. Clearing the list afterwards keeps a later load from handing over the
  // same roots twice.
  ResolvePending();
  _scene.EndLoading(_loadedRoots);
  _loadedRoots.clear();
}

}  // namespace engine
