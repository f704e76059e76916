// The runtime's own binary serialiser on the other side of the save file.
// The tests run it to read files the game wrote and to write files the game
// must read; its record type is bound to the saved class through a
// SerializationBinder, whatever library and namespace the file names.
//
//   mono ProgressPeer.exe read FILE
//       prints the record as one JSON line (members in file order)
//   mono ProgressPeer.exe write FILE level musicOn soundOn score vibrateOn skin theme FLAGS themeChanged
//                         CAPACITY LIBRARY CLASS
//       FLAGS: the unlock flags as 0s and 1s, "-" for an empty list, "null" for no list at all;
//       CAPACITY: the list's storage length, or -1 for a list grown by adding;
//       LIBRARY and CLASS: the names the file gives the record, or "-" for the peer's own.

using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace Peer.Saves {

[Serializable]
public class GyrelProgress {
  public int level = 1;
  public bool musicOn;
  public bool soundOn;
  public int score;
  public bool vibrateOn;
  public int currentSelectedSkinIndex;
  public int currentThemeIndex;
  public List<bool> unlockedSkins = new List<bool>();
  public bool themeChanged = true;
}

// Maps the saved class, in any library and namespace, to the peer's own type; on writing, names it as asked.
sealed class ProgressBinder : SerializationBinder {
  readonly string _library;
  readonly string _className;

  public ProgressBinder(string library, string className) {
    _library = library;
    _className = className;
  }

  public override Type BindToType(string assemblyName, string typeName) {
    if (typeName == "GyrelProgress" || typeName.EndsWith(".GyrelProgress", StringComparison.Ordinal)) {
      return typeof(GyrelProgress);
    }
    return null;
  }

  public override void BindToName(Type serializedType, out string assemblyName, out string typeName) {
    if (serializedType == typeof(GyrelProgress) && _library != null) {
      assemblyName = _library;
      typeName = _className;
    } else {
      assemblyName = null;
      typeName = null;
    }
  }
}

public static class Program {
  static string Flag(bool b) { return b ? "true" : "false"; }

  static string ToJson(GyrelProgress p) {
    var s = new StringBuilder();
    s.Append("{\"level\":").Append(p.level);
    s.Append(",\"musicOn\":").Append(Flag(p.musicOn));
    s.Append(",\"soundOn\":").Append(Flag(p.soundOn));
    s.Append(",\"score\":").Append(p.score);
    s.Append(",\"vibrateOn\":").Append(Flag(p.vibrateOn));
    s.Append(",\"currentSelectedSkinIndex\":").Append(p.currentSelectedSkinIndex);
    s.Append(",\"currentThemeIndex\":").Append(p.currentThemeIndex);
    s.Append(",\"unlockedSkins\":[");
    for (int i = 0; p.unlockedSkins != null && i < p.unlockedSkins.Count; i++) {
      if (i > 0) s.Append(',');
      s.Append(Flag(p.unlockedSkins[i]));
    }
    s.Append("],\"themeChanged\":").Append(Flag(p.themeChanged)).Append('}');
    return s.ToString();
  }

  static bool ParseFlag(string text) {
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    throw new ArgumentException("not a flag: " + text);
  }

  static int Read(string file) {
    var formatter = new BinaryFormatter { Binder = new ProgressBinder(null, null) };
    using (var stream = File.OpenRead(file)) {
      var progress = formatter.Deserialize(stream) as GyrelProgress;
      if (progress == null) throw new SerializationException("the root is not a GyrelProgress");
      if (stream.Position != stream.Length) throw new SerializationException("bytes follow the graph");
      Console.Out.Write(ToJson(progress) + "\n");
    }
    return 0;
  }

  static int Write(string[] a) {
    if (a.Length != 14) throw new ArgumentException("write takes 13 arguments, got " + (a.Length - 1));
    var p = new GyrelProgress();
    p.level = int.Parse(a[2]);
    p.musicOn = ParseFlag(a[3]);
    p.soundOn = ParseFlag(a[4]);
    p.score = int.Parse(a[5]);
    p.vibrateOn = ParseFlag(a[6]);
    p.currentSelectedSkinIndex = int.Parse(a[7]);
    p.currentThemeIndex = int.Parse(a[8]);
    int capacity = int.Parse(a[11]);
    p.unlockedSkins = capacity < 0 ? new List<bool>() : new List<bool>(capacity);
    if (a[9] == "null") {
      p.unlockedSkins = null;
    } else if (a[9] != "-") {
      foreach (char c in a[9]) p.unlockedSkins.Add(ParseFlag(c.ToString()));
    }
    p.themeChanged = ParseFlag(a[10]);
    string library = a[12] == "-" ? null : a[12];
    string className = a[13] == "-" ? null : a[13];
    var formatter = new BinaryFormatter { Binder = new ProgressBinder(library, className) };
    using (var stream = File.Create(a[1])) formatter.Serialize(stream, p);
    return 0;
  }

  public static int Main(string[] args) {
    try {
      if (args.Length == 2 && args[0] == "read") return Read(args[1]);
      if (args.Length >= 1 && args[0] == "write") return Write(args);
      Console.Error.WriteLine("usage: ProgressPeer.exe read FILE | write FILE ... (see the file's head)");
      return 64;
    } catch (Exception e) {
      Console.Error.WriteLine("ProgressPeer: " + e.GetType().Name + ": " + e.Message);
      return 1;
    }
  }
}

}  // namespace Peer.Saves
