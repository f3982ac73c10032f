# Baylo's Homebrew formula, for a tap of the project's own. The project publishes neither a web page nor
# release archives yet, so the values marked "release:" are placeholders that the maintainer replaces at
# each release: the page, the archive's address (made with `git archive`, see the README's Packages), its
# `shasum -a 256`, and the SPDX id of the licence once the project has one (a tap may leave it out; the
# audit of homebrew/core may not). `head` follows once the repository has a public address.
class Baylo < Formula
  desc "Menu bar utility for the Dock's settings, items, presets and rules"
  homepage "https://example.invalid/baylo" # release: the project's page
  url "https://example.invalid/baylo/baylo-0.1.0.tar.gz" # release: the archive's address
  sha256 "0000000000000000000000000000000000000000000000000000000000000000" # release: its SHA-256

  depends_on "cli11" => :build
  depends_on "cmake" => :build
  depends_on "ninja" => :build
  depends_on "nlohmann-json" => :build
  # Homebrew's Qt is built for macOS 14 and later, and Baylo's bundle says so in its Info.plist.
  depends_on macos: :sonoma
  depends_on "qcoro6"
  depends_on "qtbase"
  depends_on "qtdeclarative"
  depends_on "qtsvg"

  def install
    # Without the tests (and so without googletest). Qt stays Homebrew's: no copies of it inside the bundle.
    args = %w[
      -DBAYLO_BUILD_TESTS=OFF
      -DBAYLO_BUNDLE_QT=OFF
    ]
    system "cmake", "-S", ".", "-B", "build", "-G", "Ninja", *args, *std_cmake_args
    system "cmake", "--build", "build"
    system "cmake", "--install", "build"

    # The install makes a signed Baylo.app in the prefix, kept whole: the bundle is what makes a menu-bar
    # item with no Dock icon, and the program finds its window library in the bundle's Frameworks. `baylo`
    # on the PATH runs that same program by its own path; the completions and the manual page are copied
    # from the build, as moving them out of the bundle would break its seal.
    (bin/"baylo").write_exec_script prefix/"Baylo.app/Contents/MacOS/Baylo"
    commandline = buildpath/"build/host/commandline"
    bash_completion.install commandline/"baylo.bash" => "baylo"
    zsh_completion.install commandline/"_baylo"
    fish_completion.install commandline/"baylo.fish"
    man1.install commandline/"baylo.1"
  end

  def caveats
    <<~EOS
      Baylo runs in the menu bar. Start it with:
        open #{opt_prefix}/Baylo.app
      or from a terminal with `baylo`; `baylo help` lists its commands.
    EOS
  end

  test do
    assert_match "baylo #{version}", shell_output("#{bin}/baylo --version")
    assert_match "Usage: baylo", shell_output("#{bin}/baylo help")
  end
end
