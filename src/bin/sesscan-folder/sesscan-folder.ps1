# SPDX-License-Identifier: MIT
<#
.SYNOPSIS
Writes the session document of every recording (*.ibt) in a folder, several at once.

.DESCRIPTION
Runs sesscan.exe (from the folder of this script) on every recording in the folder and writes
each document as <recording name>.session.json, beside the recordings or in -Output. Documents
that exist already are kept unless -Force is given. Failures are listed at the end, and the
exit status is then 1. PowerShell 7 converts with ForEach-Object -Parallel; Windows PowerShell
5.1 with background jobs.

.EXAMPLE
.\sesscan-folder.ps1 "$HOME\Documents\Telemetry" -Output "$HOME\Documents\Sessions"
#>
param(
  [Parameter(Mandatory = $true)] [string] $Recordings,
  [string] $Output = $Recordings,
  [int] $Jobs = [Environment]::ProcessorCount,
  [switch] $Force
)

$sesscan = Join-Path $PSScriptRoot 'sesscan.exe'
$overwrite = [bool] $Force
if (-not (Test-Path -LiteralPath $Recordings -PathType Container)) {
  Write-Host "No such folder: $Recordings"
  exit 1
}
# -Filter *.ibt also matches longer extensions through short names: keep .ibt alone.
$files = @(Get-ChildItem -LiteralPath $Recordings -File -Filter *.ibt |
  Where-Object { $_.Extension -eq '.ibt' } | ForEach-Object { $_.FullName })
if ($files.Count -eq 0) {
  "No recordings (*.ibt) in $Recordings"
  exit 0
}
New-Item -ItemType Directory -Force -Path $Output | Out-Null
$Output = (Resolve-Path -LiteralPath $Output).Path

# One recording: its document, or the error line of sesscan.
$convert = {
  param([string] $recording, [string] $sesscan, [string] $folder, [bool] $overwrite)
  $document = Join-Path $folder ([IO.Path]::GetFileNameWithoutExtension($recording) + '.session.json')
  $result = [pscustomobject]@{ Status = 'written'; Recording = $recording; Document = $document; Error = '' }
  if ((Test-Path -LiteralPath $document) -and -not $overwrite) {
    $result.Status = 'kept'
    return $result
  }
  $ErrorActionPreference = 'Continue'  # sesscan's error line on stderr is no PowerShell error
  $messages = & $sesscan $recording --quiet --output $document 2>&1 | ForEach-Object { "$_" }
  if ($LASTEXITCODE -ne 0) {
    $result.Status = 'FAILED'
    $result.Error = @($messages)[-1]
  }
  return $result
}

if ($PSVersionTable.PSVersion.Major -ge 7) {
  $code = $convert.ToString()
  $results = $files | ForEach-Object -ThrottleLimit $Jobs -Parallel {
    & ([scriptblock]::Create($using:code)) $_ $using:sesscan $using:Output $using:overwrite
  }
} else {
  $started = foreach ($file in $files) {
    while (@(Get-Job -State Running).Count -ge $Jobs) { Start-Sleep -Milliseconds 100 }
    Start-Job -ScriptBlock $convert -ArgumentList $file, $sesscan, $Output, $overwrite
  }
  $results = @($started | Receive-Job -Wait -AutoRemoveJob)
}

$results = @($results)
foreach ($r in $results) { '{0,-8} {1}' -f $r.Status, $r.Document }
$failed = @($results | Where-Object { $_.Status -eq 'FAILED' })
'{0} written, {1} kept, {2} failed' -f @($results | Where-Object { $_.Status -eq 'written' }).Count,
  @($results | Where-Object { $_.Status -eq 'kept' }).Count, $failed.Count
if ($failed.Count -gt 0) {
  'Failed:'
  foreach ($f in $failed) { '  {0}: {1}' -f $f.Recording, $f.Error }
  exit 1
}
