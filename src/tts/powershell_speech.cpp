#include "tts/powershell_speech.h"

namespace quorble::tts {

// Notes on the script:
// - Standard input is decoded as UTF-8 explicitly: the console's input
//   encoding is the OEM code page, which would garble non-ASCII text, and a
//   process without a console window cannot change it.
// - It holds no double quote: Windows command-line quoting and PowerShell's
//   own parsing of -Command disagree about them.
// - Standard error always gets the voice list, so every request that reaches
//   the synthesizer leaves one diagnostic line in the host's log.
// - When neither synthesizer spoke it exits with status 1: the host then
//   answers the last line, "sapi failed: ...", as the reason, instead of a
//   silence nobody can explain.
std::string_view const PowerShellScriptBody = R"PS(
$ErrorActionPreference='Stop'
$text=(New-Object System.IO.StreamReader([Console]::OpenStandardInput(),[System.Text.Encoding]::UTF8)).ReadToEnd()
if($text.Length -eq 0){exit 0}
function Await($operation,[Type]$resultType){
  $asTask=([System.WindowsRuntimeSystemExtensions].GetMethods()|Where-Object{$_.Name -eq 'AsTask' -and $_.GetParameters().Count -eq 1 -and $_.GetParameters()[0].ParameterType.Name -eq 'IAsyncOperation`1'})[0]
  $task=$asTask.MakeGenericMethod($resultType).Invoke($null,@($operation))
  $task.Wait(-1)|Out-Null
  $task.Result
}
try{
  [Windows.Media.SpeechSynthesis.SpeechSynthesizer,Windows.Media.SpeechSynthesis,ContentType=WindowsRuntime]|Out-Null
  [Windows.Storage.Streams.DataReader,Windows.Storage.Streams,ContentType=WindowsRuntime]|Out-Null
  Add-Type -AssemblyName System.Runtime.WindowsRuntime
  $voices=[Windows.Media.SpeechSynthesis.SpeechSynthesizer]::AllVoices
  [Console]::Error.WriteLine('winrt voices: '+(($voices|ForEach-Object{$_.Language}) -join ', '))
  $synth=New-Object Windows.Media.SpeechSynthesis.SpeechSynthesizer
  if($lang){
    $voice=$voices|Where-Object{$_.Language.ToLower().StartsWith($lang.ToLower())}|Select-Object -First 1
    if(-not $voice){throw ('no winrt voice for '''+$lang+'''')}
    $synth.Voice=$voice
  }
  try{$synth.Options.SpeakingRate=[Math]::Max(0.5,[Math]::Min(6.0,1.0+$rate/10.0))}catch{}
  $stream=Await ($synth.SynthesizeTextToStreamAsync($text)) ([Windows.Media.SpeechSynthesis.SpeechSynthesisStream])
  $size=[uint32]$stream.Size
  $reader=New-Object Windows.Storage.Streams.DataReader($stream.GetInputStreamAt(0))
  Await ($reader.LoadAsync($size)) ([uint32])|Out-Null
  $bytes=New-Object byte[] $size
  $reader.ReadBytes($bytes)
  $memory=New-Object System.IO.MemoryStream(,$bytes)
  $player=New-Object System.Media.SoundPlayer($memory)
  $player.PlaySync()
}catch{
  [Console]::Error.WriteLine('winrt failed: '+$_)
  try{
    Add-Type -AssemblyName System.Speech
    $sapi=New-Object System.Speech.Synthesis.SpeechSynthesizer
    [Console]::Error.WriteLine('sapi voices: '+(($sapi.GetInstalledVoices()|ForEach-Object{$_.VoiceInfo.Culture.Name}) -join ', '))
    $sapi.Rate=$rate
    if($lang){try{$sapi.SelectVoiceByHints([System.Speech.Synthesis.VoiceGender]::NotSet,[System.Speech.Synthesis.VoiceAge]::NotSet,0,[System.Globalization.CultureInfo]::new($lang))}catch{}}
    $sapi.Speak($text)
  }catch{
    [Console]::Error.WriteLine('sapi failed: '+$_)
    exit 1
  }
}
)PS";

std::string powershell_script(std::string_view lang, std::int32_t rate) {
  std::string script = "$lang='";
  script += lang;
  script += "'; $rate=" + std::to_string(rate) + ";\n";
  script += PowerShellScriptBody;
  return script;
}

LaunchPlan powershell_plan(SpeechRequest const& request, std::filesystem::path const& program) {
  return LaunchPlan{program,
                    {"-NoProfile", "-NonInteractive", "-Command", powershell_script(request.lang, request.rate)},
                    request.text,
                    {}};  // the script's error status is its only failure
}

std::vector<std::string> taskkill_args(std::int64_t pid) { return {"/F", "/T", "/PID", std::to_string(pid)}; }

}  // namespace quorble::tts
